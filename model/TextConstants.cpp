/*
 * Defines the fixed texts, names and option lists once, so that users of the header share single
 * objects. Some entries are whole messages, others are fragments whose leading or trailing spaces
 * and line breaks are part of the way they fit together. In the arrays the position of an entry
 * carries meaning, so reordering one changes what a stored index selects. The folder paths at the
 * end are the exception: they are variables that start empty and are filled at run time.
 */
#include "TextConstants.h"

namespace txt {

// A const at namespace scope is private to its source file by default. The extern declarations in
// the included header are what make these definitions visible elsewhere, so a new constant needs
// its declaration there too.
const QString Warning = QStringLiteral("Warning");
const QString Error = QStringLiteral("Error");
const QString Information = QStringLiteral("Information");
const QString Danger = QStringLiteral("Danger");

// The doubled backslash is an escape for one character, so this text is 9 characters long. The
// separator is already included; code that appends a name must not add another.
const QString GraphicsFolder = QStringLiteral("Graphics\\");
const QString DPFFolder = QStringLiteral("DPF\\");
const QString WorkspaceFolder = QStringLiteral("Workspace\\");
const QString ParameterSetsFolder = QStringLiteral("ParameterSets\\");
const QString HelpFilesFolder = QStringLiteral("HelpFiles\\");
const QString HTMLReportsFolder = QStringLiteral("HTMLReports\\");

// The index is the language slot: 0 selects English and 4 selects Francais. The bound of 5 is
// repeated in the header's declaration, so adding a language means changing both.
const QString LanguageNames[5] = {
    QStringLiteral("English"), QStringLiteral("Italiano"), QStringLiteral("Deutsch"),
    QStringLiteral("Espanol"), QStringLiteral("Francais")};

const QString HelpFile = QStringLiteral("Quillon.hlp");

const QString RegistryError = QStringLiteral("Error Opening Registry Key or Reading Registry");
// Adjacent literals are merged into one string by the compiler. Only the \n escapes break the
// displayed lines; the line ends in the source do not.
const QString AutoDetectQuestion = QStringLiteral(
    "Do you wish Quillon to attempt to automatically detect the network?\n"
    "Automatic detection can only be successful if the network is wired correctly\n"
    "and each drive is configured to a unique node address.");
const QString AutoDetectCaption = QStringLiteral("Auto-Detect Network");
// The closing line break puts whatever is appended, such as a file name, on a line of its own.
const QString CannotOpenFile = QStringLiteral("Cannot open file \n");
const QString ConfigureNewDrive = QStringLiteral("Configure New Drive Properties");
const QString MaxDrivesExceeded = QStringLiteral("The maximum number of drives in a Workspace has been exceeded");
const QString SaveWorkspaceCaption = QStringLiteral("Save Workspace");
const QString SaveWorkspaceQuestion = QStringLiteral("Do you want to save the current Workspace?");

// The text ends in a question, so the box that shows it has to offer a way to decline. The \n\n
// pairs set off the paragraphs, and a space or line break must close each source piece or the
// words on either side would run together.
const QString ControlCenterWarning = QStringLiteral(
    "BE EXTREMELY CAREFUL WHEN USING THE CONTROL CENTER!  This window allows the user to control the drive.  "
    "For safety reasons, the drive's watchdog timer function has been set to assure that the drive will stop, "
    "in the event that communication is lost.  To ensure smooth operation, be sure to initiate a STOP command "
    "before closing the Control Center.\n\nCOMMANDS IN THE CONTROL CENTER ARE ACTED UPON IMMEDIATELY BY THE DRIVE. "
    "READ THE INSTRUCTION MANUAL IN ITS ENTIRETY BEFORE USING THIS FEATURE. FAILURE TO OBSERVE THIS PRECAUTION "
    "COULD RESULT IN SEVERE BODILY INJURY OR LOSS OF LIFE.\n\nDo you wish to continue?");
// Unlike the warning above, this is a plain statement and needs no answer.
const QString ControlCenterStopNotice = QStringLiteral(
    "Quillon has attempted to stop the drive.  IF THE STOP COMMAND WAS NOT SUCCESSFUL THE DRIVE WILL INITIATE "
    "A WATCHDOG TIMER (SERIAL LINK TIMEOUT) FAULT AND THE MOTOR WILL COAST TO A STOP.");

const QString ApplicationTitle = QStringLiteral("Quillon+");
const QString MainCaption = QStringLiteral("Quillon Pro");

// The extension is stored without its dot and appears again twice in the filter below, in the
// description and in the pattern. A change has to reach all three places. The same holds for the
// other extension and filter pairs here.
const QString WorkspaceExt = QStringLiteral("qws");
// The bar separates the description shown to the user from the pattern that selects files. Qt's
// own file dialogs use a different syntax, with the pattern in parentheses and ;; between filters.
const QString WorkspaceFilter = QStringLiteral("Quillon Workspace Files (*.qws)|*.qws");
const QString BrowseWorkspaceTitle = QStringLiteral("Browse for Quillon Workspace");
const QString OpenWorkspaceTitle = QStringLiteral(" Open Quillon Workspace");
const QString ParamSetExt = QStringLiteral("qps");
const QString ParamSetFilter = QStringLiteral("Helmark Parameter Set(*.qps)|*.qps");
const QString SelectParamSetTitle = QStringLiteral("Select Parameter Set File");
const QString ReportExt = QStringLiteral("html");
const QString ReportFilter = QStringLiteral("HTML Files (*.html)|*.html");
const QString BrowseReportsTitle = QStringLiteral("Browse for Report Files");
const QString DPFExt = QStringLiteral("dpf");
const QString DPFFilter = QStringLiteral("DPF Files (*.dpf)|*.dpf");
const QString BrowseDPFTitle = QStringLiteral("Browse for DPF Files");

// The picture names carry no folder, so GraphicsPath has to go in front of them.
const QString IconFile = QStringLiteral("HelmarkIcon.ico");
const QString NewBitmap = QStringLiteral("New.bmp");
const QString OpenBitmap = QStringLiteral("Open.bmp");
const QString SaveBitmap = QStringLiteral("Save.bmp");
const QString AddDriveBitmap = QStringLiteral("KPXadd.bmp");
const QString RemoveDriveBitmap = QStringLiteral("KPXsub.bmp");
const QString DevicePropertiesBitmap = QStringLiteral("KPX_DeviceProperties.bmp");
const QString OnlineBitmap = QStringLiteral("Onlinebutton.bmp");
const QString OfflineBitmap = QStringLiteral("Offlinebutton.bmp");
const QString LogoFile = QStringLiteral("HelmarkLogo.jpg");
const QString SplashFile = QStringLiteral("QuillonSplash.jpg");

const QString MakerNotice = QStringLiteral("Copyright (C) Helmark 2026");
const QString MakerWebAddress = QStringLiteral("http://www.helmark.example");
const QString MakerCompanyName = QStringLiteral("Helmark Drives");
const QString MakerStreet = QStringLiteral("12 Foundry Lane");
const QString MakerCity = QStringLiteral("Millbrook, MB 04512");
const QString MakerTelephone = QStringLiteral("Telephone: +1 555 0142");
const QString MakerFax = QStringLiteral("Fax: +1 555 0143");

// The scan texts fit together as opening, reason and advice. This opening and each of the three
// reasons end in a line break, so opening, DPFScanNoDrive and DPFScanSelectManually give a message
// of three lines.
const QString DPFScanFailed = QStringLiteral("DPFScan Could not be completed because\n");
const QString DPFScanSelectManually = QStringLiteral("Please select DPF file manually.");
const QString DPFScanNoDrive = QStringLiteral("no drive was detected at specified Node Address.\n");
const QString DPFScanNotCapable = QStringLiteral("the drive is not capable of being DPF scanned.\n");
const QString DPFScanComPort = QStringLiteral("the Com Port has not be configured correctly.\n");

// These are texts for display, in ascending order; code that needs the rate as a number must
// convert the text, not use the index. Index 3, for example, is "9600".
const QString BaudRates[7] = {
    QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
    QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600")};
// The order matches the Windows values for no, odd and even parity, 0, 1 and 2. It does not match
// QSerialPort::Parity, where even is 2 and odd is 3, so an index cannot simply be cast to that
// type.
const QString ParityNames[3] = {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")};
// The index is not the number of data bits: index 0 stands for 7 and index 1 for 8.
const QString DataBitsTexts[2] = {QStringLiteral("7"), QStringLiteral("8")};
const QString TimeoutTexts[7] = {
    QStringLiteral("100"), QStringLiteral("250"), QStringLiteral("500"), QStringLiteral("750"),
    QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("5000")};

const QString EditDanger = QStringLiteral(
    "PARAMETER ASSIGNMENTS MADE IN PARAMETER EDIT MODE OVERWRITE PARAMETER VALUES IN THE DRIVE AND ARE ACTED "
    "UPON IMMEDIATELY BY THE DRIVE. READ THE DRIVE INSTRUCTION MANUAL IN ITS ENTIRETY BEFORE CHANGING DRIVE "
    "PARAMETER VALUES. IT IS RECOMMENDED THAT THE DRIVE'S WATCHDOG TIMER BE SET TO ASSURE THAT THE DRIVE WILL "
    "STOP IF COMMUNICATION IS LOST. FAILURE TO OBSERVE THESE PRECAUTIONS COULD RESULT IN SEVERE BODILY INJURY "
    "OR LOSS OF LIFE.\n\n Do you wish to continue?");
// This differs from EditDanger only in naming the monitor mode instead of the edit mode, so a
// change to the safety wording belongs in both.
const QString MonitorDanger = QStringLiteral(
    "PARAMETER ASSIGNMENTS MADE IN PARAMETER MONITOR MODE OVERWRITE PARAMETER VALUES IN THE DRIVE AND ARE ACTED "
    "UPON IMMEDIATELY BY THE DRIVE. READ THE DRIVE INSTRUCTION MANUAL IN ITS ENTIRETY BEFORE CHANGING DRIVE "
    "PARAMETER VALUES. IT IS RECOMMENDED THAT THE DRIVE'S WATCHDOG TIMER BE SET TO ASSURE THAT THE DRIVE WILL "
    "STOP IF COMMUNICATION IS LOST. FAILURE TO OBSERVE THESE PRECAUTIONS COULD RESULT IN SEVERE BODILY INJURY "
    "OR LOSS OF LIFE.\n\n Do you wish to continue?");
const QString SaveOfflineData = QStringLiteral("Do you want to save Offline Data to a file?");
const QString AcrobatError = QStringLiteral("Unable to Open Acrobat Reader");

const QString DPFNotFound = QStringLiteral("Cannot find selected DPF file!");
const QString DPFAlreadyRegistered = QStringLiteral(
    "Cannot register the selected DPF file,\n because there is already a DPF file registered with the same attributes!");
const QString DPFNotRegistered = QStringLiteral("The selected DPF file has not been registered!");

const QString NetDetectedAdded = QStringLiteral("Drive Detected and Added to Workspace");
const QString NetNotIdentifiable = QStringLiteral("Drive Detected but Not Identifiable");
const QString NetCommError = QStringLiteral("Error Communicating to Drive");
const QString NetNoDevice = QStringLiteral("No Device Detected");

// The trailing space separates the text from the parameter that is appended to it.
const QString UploadingParameter = QStringLiteral("Uploading Parameter ");
const QString DownloadingParameter = QStringLiteral("Downloading Parameter ");
const QString OverwriteQuestion = QStringLiteral("The selected file already exists do you want to overwrite?");
const QString NoUploadConflicts = QStringLiteral("No Conflicts, Parameters Ready to be saved to selected file");
// The leading space leaves room for a count in front, as in "3 Upload Conflicts, ...". The case of
// no conflicts has its own complete sentence above.
const QString UploadConflicts = QStringLiteral(" Upload Conflicts, Ready to save parameters without conflicts");
const QString SelectSavedParamSet = QStringLiteral("Please select a saved Parameter Set file");
const QString CannotOpenParamSet = QStringLiteral("Cannot open Parameter Set \n");
const QString CannotOverwrite = QStringLiteral("The selected file cannot be overwritten.");
const QString NoConflicts = QStringLiteral("No Conflicts");
const QString DownloadConflicts = QStringLiteral(" Download Conflicts");
// The recall result is built from pieces: this prefix, the file name, then RecallNoConflicts, or
// else RecallWithConflicts, the count and ConflictsSuffix. With 3 conflicts the last line reads
// "has been recalled, but has 3 conflicts!".
const QString RecallPrefix = QStringLiteral("The Parameter Set defined by the file \n");
const QString RecallNoConflicts = QStringLiteral(",\nhas been recalled with no conflicts.");
const QString RecallWithConflicts = QStringLiteral(",\nhas been recalled, but has ");
const QString ConflictsSuffix = QStringLiteral(" conflicts!");
// Ends in a colon and a line break, so the name of the DPF file to register is meant to follow.
const QString NoMatchingDPF = QStringLiteral(
    "The parameter set of the selected file does not match the current Driveconfiguration.\n"
    "There is no DPF file registered that matches the savedparameter set.\n"
    "Restoring the parameter set cannot continue until thefollowing DPF file is registered:\n");
const QString ChangeDPFQuestion = QStringLiteral(
    "The parameter set of the selected file does not match the current Driveconfiguration.\n"
    "To complete a parameter set recall the DPF file configurationfor the drive should be changed.\n"
    "Do you want the DPF file configurationto be changed before downloading?");
const QString MismatchContinue = QStringLiteral(
    "The parameter set of the of the selected file does not match the current Drive configuration.\n"
    "Continuing the Parameter Set Recall could produce unexpected and unpredictable results.\n"
    "Do you wish to continue?\nThe recommended response is No.");
// Copies the string above, so it must stay below it: objects in one source file are initialized in
// the order they are written.
const QString MismatchContinue2 = MismatchContinue;
const QString WaitingForApplication = QStringLiteral("Waiting for Application Change");

// These keys are part of the parameter-set file format, not display text. Translating or rewording
// one would stop it from matching the files already saved.
const QString KeyDriveProperties = QStringLiteral("DriveProperties");
const QString KeyName = QStringLiteral("NAME");
const QString KeyModbus = QStringLiteral("MODBUS");
const QString KeyValue = QStringLiteral("VALUE");
const QString KeyProductCode = QStringLiteral("PRODUCT_CODE");
const QString KeyApplCode = QStringLiteral("APPL_CODE");
const QString KeyRevCode = QStringLiteral("REV_CODE");

const QString ReadHoldingRegister = QStringLiteral("Read Holding Register");
const QString PresetHoldingRegister = QStringLiteral("Preset Holding Register");

// On a screen of 1920 by 1080 the two ratios give a window of 1440 by 918.
const float MainWidthRatio = 0.75f;
const float MainHeightRatio = 0.85f;

} // namespace txt

// These stand outside txt and are not const, because their values are known only at run time. A
// path read before it is set is empty, and a file name appended to it would then be looked up in
// the current directory.
QString GraphicsPath;
QString WorkspacePath;
QString DPFPath;
QString ParameterSetsPath;
QString HelpFilesPath;
QString HTMLReportsPath;
