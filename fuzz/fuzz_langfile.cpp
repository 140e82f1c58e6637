// Language files: any bytes load into the string table, and every text it
// then holds expands with any values.
#include "fuzzinput.h"
#include "lang/appstrings.h"
#include "support/ini.h"

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const QString value1 = in.text();
    const QString value2 = in.text();
    TIniFile ini;
    ini.LoadFromBytes(in.rest());
    TAppStrings strings;
    strings.LoadFromIni(ini);
    for (const TLangEntry& e : LangEntries()) {
        const QString expanded = ExpandLangText(e.Get(strings), value1, value2);
        (void)expanded;
    }
    return 0;
}
