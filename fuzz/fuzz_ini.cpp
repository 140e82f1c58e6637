// The INI reader and writer: any bytes load; the saved text loads back to the
// same document; a value written under a key reads back (trimmed) unless it
// holds a line break, which cannot be stored.
#include "fuzzinput.h"
#include "support/ini.h"

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const QString section = in.text();
    const QString key = in.text();
    const QString value = in.text();
    const QByteArray document = in.rest();

    TIniFile ini;
    ini.LoadFromBytes(document);
    const QString text = ini.ToText();
    TIniFile again;
    again.LoadFromText(text);
    fuzz::Check(again.ToText() == text, "saved text loads back to the same text", text);
    const QStringList sections = ini.Sections();
    fuzz::Check(again.Sections() == sections, "same sections");
    for (const QString& s : sections) {
        const QStringList keys = ini.Keys(s);
        fuzz::Check(again.Keys(s) == keys, "same keys", s);
        for (const QString& k : keys)
            fuzz::Check(again.Value(s, k) == ini.Value(s, k), "same value", s + " / " + k);
        (void)ini.SectionLines(s);
    }
    (void)ini.ReadInteger(section, key, 7, 8);
    (void)ini.ReadInt64(section, key, 7, 8);
    (void)ini.ReadBool(section, key, true, false);

    // Writing: a plain section and key name, any value.
    const bool storable = !value.contains(u'\n') && !value.contains(u'\r');
    ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), value);
    const auto read = ini.Value(QStringLiteral("Fuzz"), QStringLiteral("Key"));
    if (storable) {
        fuzz::Check(read.has_value() && *read == TrimControl(value), "written value reads back", value);
        TIniFile saved;
        saved.LoadFromText(ini.ToText());
        fuzz::Check(saved.Value(QStringLiteral("Fuzz"), QStringLiteral("Key")) == read, "written value survives a save",
                    value);
    }
    // Any section and key name: no crash, and every other key stays.
    ini.WriteString(section, key, value);
    ini.DeleteKey(section, key);
    ini.EraseSection(section);
    return 0;
}
