// List files in every encoding: the output directory list (read, written,
// read back to the same entries) and the file list's lines.
#include "fuzzinput.h"
#include "settings/listfile.h"
#include "support/ini.h"

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    // The first byte picks the encoding the rest is presented in.
    const uint8_t encoding = in.byte();
    const QByteArray body = in.rest();
    QByteArray bytes;
    switch (encoding % 4) {
    case 0:
        bytes = body;
        break;
    case 1:
        bytes = "\xEF\xBB\xBF" + body;
        break;
    case 2:
        bytes = QByteArray("\xFF\xFE", 2) + body;
        break;
    default:
        bytes = QByteArray("\xFE\xFF", 2) + body;
        break;
    }

    for (const bool normalize : {true, false}) {
        TListFileRecs list;
        ReadListFileBytes(bytes, list, normalize);
        TListFileRecs reread;
        ReadListFileBytes(ListFileBytes(list, true, QStringLiteral("comment"), false), reread, false);
        // An entry whose path holds a line break has no line form and is left
        // out; the brackets keep every other path exactly, blanks included.
        TListFileRecs storable;
        for (const TListFileRec& r : list)
            if (!r.ItemValue.contains(u'\n') && !r.ItemValue.contains(u'\r'))
                storable.push_back(r);
        fuzz::Check(reread.size() == storable.size(), "every storable entry is read back");
        for (qsizetype i = 0; i < reread.size(); ++i)
            fuzz::Check(reread[i].Active == storable[i].Active &&
                            reread[i].ItemValue == storable[i].ItemValue,
                        "entries read back unchanged", storable[i].ItemValue + " -> " + reread[i].ItemValue);
        RemoveDuplicateDirs(list, true);
        (void)ComboListItems(list);
    }

    // The file list (.lst): one path per line.
    (void)SplitTextLines(DecodeTextWithBom(bytes));
    return 0;
}
