// Executable headers: the PE and ELF readers over any bytes, within bounds.
// An input that starts with "hex:" is hexadecimal text (blanks and line
// breaks ignored), so the seeds can stay readable text; any other input is
// taken as the bytes themselves.
#include "fuzzinput.h"
#include "services/exeinfo.h"

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.startsWith("hex:"))
        bytes = QByteArray::fromHex(bytes.mid(4));

    TPeFile pe;
    pe.ParseBuffer(bytes);
    fuzz::Check(pe.FSectionNames.size() == qsizetype(pe.FSectionHeaders.size()) || !pe.FIsValidPeFile,
                "one name per section header");
    const TElfInfo elf = ParseElfBuffer(bytes);
    (void)ElfMachineName(elf.Machine, elf.LittleEndian);
    const TBinaryType type = InspectBinaryBuffer(bytes);
    fuzz::Check(!type.Valid || type.Bits == 16 || type.Bits == 32 || type.Bits == 64 || type.Bits == 0,
                "bitness is one of the known ones");
    return 0;
}
