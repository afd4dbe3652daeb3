#pragma once
// The program-wide table of message texts, captions, folder names, file filters,
// picture names and option lists. Every window takes its texts from here.
#include <QString>

namespace txt {

// Message-box captions
extern const QString Warning;          // 0
extern const QString Error;            // 1
extern const QString Information;      // 2
extern const QString Danger;           // 22

// Folder names beside the program, each ending in a backslash (3-8)
extern const QString GraphicsFolder;
extern const QString DPFFolder;
extern const QString WorkspaceFolder;
extern const QString ParameterSetsFolder;
extern const QString HelpFilesFolder;
extern const QString HTMLReportsFolder;

// Language names (9-13), in LangAnsiString slot order
extern const QString LanguageNames[5];

extern const QString HelpFile;                 // 14

// Start-up and workspace texts
extern const QString RegistryError;            // 15
extern const QString AutoDetectQuestion;       // 16
extern const QString AutoDetectCaption;        // 17
extern const QString CannotOpenFile;           // 18
extern const QString ConfigureNewDrive;        // 19
extern const QString MaxDrivesExceeded;        // 20
extern const QString SaveWorkspaceCaption;     // 121
extern const QString SaveWorkspaceQuestion;    // 122

// Control center
extern const QString ControlCenterWarning;     // 21
extern const QString ControlCenterStopNotice;  // 85

// Edition names
extern const QString ApplicationTitle;         // 23
extern const QString MainCaption;              // 24

// File extensions, filters and dialog titles (25-37)
extern const QString WorkspaceExt;
extern const QString WorkspaceFilter;
extern const QString BrowseWorkspaceTitle;
extern const QString OpenWorkspaceTitle;
extern const QString ParamSetExt;
extern const QString ParamSetFilter;
extern const QString SelectParamSetTitle;
extern const QString ReportExt;
extern const QString ReportFilter;
extern const QString BrowseReportsTitle;
extern const QString DPFExt;
extern const QString DPFFilter;
extern const QString BrowseDPFTitle;

// Picture files in the graphics folder (38-48)
extern const QString IconFile;
extern const QString NewBitmap;
extern const QString OpenBitmap;
extern const QString SaveBitmap;
extern const QString AddDriveBitmap;
extern const QString RemoveDriveBitmap;
extern const QString DevicePropertiesBitmap;
extern const QString OnlineBitmap;
extern const QString OfflineBitmap;
extern const QString LogoFile;
extern const QString SplashFile;

// Maker identity (49, 50)
extern const QString MakerNotice;
extern const QString MakerWebAddress;
// The maker's identity block of the HTML reports
extern const QString MakerCompanyName;
extern const QString MakerStreet;
extern const QString MakerCity;
extern const QString MakerTelephone;
extern const QString MakerFax;

// DPF scan (51-55)
extern const QString DPFScanFailed;
extern const QString DPFScanSelectManually;
extern const QString DPFScanNoDrive;
extern const QString DPFScanNotCapable;
extern const QString DPFScanComPort;

// Serial-port option lists (56-74)
extern const QString BaudRates[7];
extern const QString ParityNames[3];
extern const QString DataBitsTexts[2];
extern const QString TimeoutTexts[7];

// Parameter editing and help
extern const QString EditDanger;               // 75
extern const QString MonitorDanger;            // 86
extern const QString SaveOfflineData;          // 76
extern const QString AcrobatError;             // 77

// DPF registration (78-80)
extern const QString DPFNotFound;
extern const QString DPFAlreadyRegistered;
extern const QString DPFNotRegistered;

// Network auto-detection statuses (81-84)
extern const QString NetDetectedAdded;
extern const QString NetNotIdentifiable;
extern const QString NetCommError;
extern const QString NetNoDevice;

// Parameter sets (87-105)
extern const QString UploadingParameter;
extern const QString DownloadingParameter;
extern const QString OverwriteQuestion;
extern const QString NoUploadConflicts;
extern const QString UploadConflicts;
extern const QString SelectSavedParamSet;
extern const QString CannotOpenParamSet;
extern const QString CannotOverwrite;
extern const QString NoConflicts;
extern const QString DownloadConflicts;
extern const QString RecallPrefix;
extern const QString RecallNoConflicts;
extern const QString RecallWithConflicts;
extern const QString ConflictsSuffix;
extern const QString NoMatchingDPF;
extern const QString ChangeDPFQuestion;
extern const QString MismatchContinue;         // 103
extern const QString MismatchContinue2;        // 104, the same text again
extern const QString WaitingForApplication;

// Parameter-set file keys (106-112)
extern const QString KeyDriveProperties;
extern const QString KeyName;
extern const QString KeyModbus;
extern const QString KeyValue;
extern const QString KeyProductCode;
extern const QString KeyApplCode;
extern const QString KeyRevCode;

// Manual request functions (113, 114)
extern const QString ReadHoldingRegister;
extern const QString PresetHoldingRegister;

// Main window size as fractions of the screen
extern const float MainWidthRatio;
extern const float MainHeightRatio;

} // namespace txt

// The six folder paths beside the program (rows 115-120). They start empty and
// are set once when the main window is created; each ends with "/".
extern QString GraphicsPath;
extern QString WorkspacePath;
extern QString DPFPath;
extern QString ParameterSetsPath;
extern QString HelpFilesPath;
extern QString HTMLReportsPath;
