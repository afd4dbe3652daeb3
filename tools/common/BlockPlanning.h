#pragma once
// The planning that cuts the PC buffer or the records of a parameter-set file
// into runs of consecutive registers, one Modbus request each. Plain functions
// over cells and addresses, so every tool (view, monitor, parameter-set
// transfers) shares one rule.
#include "Modbus.h"

#include <QtGlobal>
#include <functional>
#include <memory>
#include <span>

class PARAMETER;
class TPARAMETER_DATA;

// One request of the Modbus engine carries at most 8 registers, whatever a
// DPF protocol text asks for ("Modbus70000").
constexpr int MaxBlockRegisters = MaxRequestRegisters;

// A block size from the DPF kept to what one request can carry: 1 to 8.
int ClampBlockSize(int maxRegsPerBlock);

// The parameter the drive's DPF has at a register address, or null; the
// address is a signed 16-bit number, so -1 (a record without address) and
// addresses above 32767 find nothing.
using TParameterAtAddress = std::function<const PARAMETER*(qint16 address)>;

// A download writes the parameters of Access 0 and 3 only.
bool WrittenByDownload(const PARAMETER& parameter);

// Whether file record `index` holds a value at all; a record without one is
// never written. Empty: every record has its value.
using TRecordHasValue = std::function<bool(int index)>;

// A download writes the parameters of Access 0 and 3; records whose address the
// DPF does not know, records without a value, and every other Access, are
// passed over. The first record at or after `from` that is written, or
// records.size() when there is none.
int FindFirstParamIndexToWrite(std::span<const qint16> recordAddresses, int from,
                               const TParameterAtAddress& parameterAt, const TRecordHasValue& hasValue = {});

// Records the write that starts at record `first` covers: 1 while writes go
// as function 6; otherwise the following records at consecutive addresses,
// up to a record the DPF does not know or knows as not writable, or one
// without a value, at most the block size.
int DetermineWriteRegCount(std::span<const qint16> recordAddresses, int first, int maxRegsPerBlock,
                           bool usePresetMultiple, const TParameterAtAddress& parameterAt,
                           const TRecordHasValue& hasValue = {});

// Cells the read that starts at buffer cell `first` (1-based) covers: the
// following cells at consecutive addresses, at most the block size. `buffer`
// is the drive window's PC buffer, slot 0 unused.
int DetermineReadRegCount(std::span<const std::unique_ptr<TPARAMETER_DATA>> buffer, int first, int maxRegsPerBlock);

// Records the comparison read that starts at record `first` covers: the
// following records at consecutive addresses, at most the block size; a block
// never reaches past the last record.
int DetermineCompareModeRegCount(std::span<const qint16> recordAddresses, int first, int maxRegsPerBlock);
