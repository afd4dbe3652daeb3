// libFuzzer target: any bytes as a parameter-set file, through the reader,
// and every record it returns written back and read again.
#include "ParameterSetFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TParameterSetFile file = ParseParameterSetFile(bytes);
    if (file.Outcome != TParameterSetFile::Read)
        return 0;
    std::vector<TParameterSetEntry> entries;
    for (const ReadIniParameterUpdates& record : file.Records)
        entries.push_back({record.Name, quint16(record.ModbusAddress), quint16(record.FileValue)});
    TParameterSetHeader header;
    header.DPFFile = file.DPFFile;
    header.ProductCode = quint16(file.ProductCode);
    header.ApplCode = quint16(file.ApplCode);
    header.RevCode = quint16(file.RevCode);
    // What the writer makes of what the reader took is read back the same.
    const TParameterSetFile again = ParseParameterSetFile(FormatParameterSetFile(header, entries, TValueForm::Signed));
    if (again.Outcome != TParameterSetFile::Read || again.Records.size() != file.Records.size()
        || again.ProductCode != file.ProductCode)
        __builtin_trap();
    for (size_t i = 0; i < file.Records.size(); ++i) {
        if (again.Records[i].ModbusAddress != file.Records[i].ModbusAddress
            || again.Records[i].FileValue != file.Records[i].FileValue)
            __builtin_trap();
    }
    return 0;
}
