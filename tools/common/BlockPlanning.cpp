/*
 * Counts how many neighbouring entries one request can cover, for writes, buffer reads and
 * comparison reads. Each count starts at 1, so a caller stepping by it moves on, and it grows
 * while the next address is exactly one higher, up to the clamped block size. Nothing is kept
 * between calls.
 */
#include "BlockPlanning.h"

#include "Parameter.h"
#include "ParameterData.h"

#include <algorithm>

int ClampBlockSize(int maxRegsPerBlock)
{
    // A size of 0 or less becomes 1, so a block is never empty.
    return std::clamp(maxRegsPerBlock, 1, MaxBlockRegisters);
}

bool WrittenByDownload(const PARAMETER& parameter)
{
    return parameter.Access == paWritable || parameter.Access == paWritable3;
}

namespace {

// Record i + 1 continues record i's run of addresses. Computed in int, so the
// highest address never wraps around to the lowest.
bool NextAddressFollows(std::span<const qint16> addresses, size_t i)
{
    return int(addresses[i + 1]) == int(addresses[i]) + 1;
}

} // namespace

int FindFirstParamIndexToWrite(std::span<const qint16> recordAddresses, int from,
                               const TParameterAtAddress& parameterAt, const TRecordHasValue& hasValue)
{
    const int count = int(recordAddresses.size());
    // A negative from starts at record 0; one past the end skips the loop and gives the size.
    for (int i = std::max(from, 0); i < count; ++i) {
        const PARAMETER* parameter = parameterAt(recordAddresses[size_t(i)]);
        if (parameter && WrittenByDownload(*parameter) && (!hasValue || hasValue(i)))
            return i;
    }
    return count;
}

int DetermineWriteRegCount(std::span<const qint16> recordAddresses, int first, int maxRegsPerBlock,
                           bool usePresetMultiple, const TParameterAtAddress& parameterAt,
                           const TRecordHasValue& hasValue)
{
    // Record first itself is taken as writable and not tested here; FindFirstParamIndexToWrite
    // settles that.
    if (!usePresetMultiple || first < 0)
        return 1;
    const int limit = ClampBlockSize(maxRegsPerBlock);
    const int last = int(recordAddresses.size()) - 1;
    int count = 1;
    // Writable addresses 10, 11, 12, 20 from record 0 give 3: 20 does not follow 12.
    for (int i = first; i < last; ++i) {
        if (!NextAddressFollows(recordAddresses, size_t(i)))
            break;
        // A record the DPF does not know ends the block: a hand-edited file
        // must not reach a register the DPF does not describe.
        const PARAMETER* next = parameterAt(recordAddresses[size_t(i) + 1]);
        if (!next || !WrittenByDownload(*next) || (hasValue && !hasValue(i + 1)))
            break;
        if (count >= limit)
            break;
        ++count;
    }
    return count;
}

int DetermineReadRegCount(std::span<const std::unique_ptr<TPARAMETER_DATA>> buffer, int first, int maxRegsPerBlock)
{
    const int limit = ClampBlockSize(maxRegsPerBlock);
    // An empty buffer gives -1 here, so the check below returns before a cell is touched.
    const int parameterCount = int(buffer.size()) - 1;
    if (first < 1 || first > parameterCount)
        return 1;
    auto addressOf = [&buffer](int i) -> int {
        const TPARAMETER_DATA* cell = buffer[size_t(i)].get();
        // A cell without a parameter gets -2, which can never equal address + 1 for an address of
        // 0 or more.
        return cell && cell->Parameter ? int(cell->Parameter->ModbusAddress) : -2;
    };
    int count = 1;
    for (int i = first; i < parameterCount; ++i) {
        const int address = addressOf(i);
        if (address < 0 || addressOf(i + 1) != address + 1)
            break;
        if (count >= limit)
            break;
        ++count;
    }
    return count;
}

int DetermineCompareModeRegCount(std::span<const qint16> recordAddresses, int first, int maxRegsPerBlock)
{
    const int last = int(recordAddresses.size()) - 1;
    if (first < 0 || first >= last)
        return 1;
    const int limit = ClampBlockSize(maxRegsPerBlock);
    int count = 1;
    for (int i = first; i < last; ++i) {
        if (!NextAddressFollows(recordAddresses, size_t(i)))
            break;
        if (count >= limit)
            break;
        ++count;
    }
    return count;
}
