#pragma once
// The ten jobs of the parameter-set dialog; the drive window's dispatchers
// choose one, the dialog (a tool) carries it out.
enum TStoreRecallMode : int {
    smAdvancedStore = 1000,
    smStore = 1001,
    smRecall = 1002,
    smParameterSetReport = 1003,
    smCompareFileToDrive = 1004,
    smCompareFileToDriveReport = 1005,
    smCompareFileToBuffer = 1006,
    smCompareFileToBufferReport = 1007,
    smCompareDriveToDefaultsReport = 1008,
    smFaultLogReport = 1009,
};
