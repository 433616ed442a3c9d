#pragma once
// Reads an extended dialog template (DLGTEMPLATEEX) back from a module's resources,
// field by field and bounds-checked, so tests can compare what the resource compiler
// wrote with the dialog as designed.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

struct DialogItemTemplate {
    uint32_t helpId, exStyle, style;
    int16_t x, y, cx, cy;
    int32_t id;
    std::wstring windowClass;   // upper case; the predefined ordinals are named
    std::wstring text;
    uint16_t extraCount;
};

struct DialogTemplate {
    bool valid = false;          // found in Japanese, extended, and read to its end
    uint32_t helpId, exStyle, style;
    int16_t x, y, cx, cy;
    std::wstring menu, windowClass, caption;
    uint16_t pointSize, weight;
    uint8_t italic, charset;
    std::wstring typeface;
    std::vector<DialogItemTemplate> items;
};

namespace dialog_template_detail {

struct Reader {
    const BYTE* data;
    size_t size;
    size_t offset = 0;
    bool failed = false;

    template <typename T>
    T Read()
    {
        T value{};
        if (offset + sizeof(T) > size) {
            failed = true;
            return value;
        }
        std::memcpy(&value, data + offset, sizeof(T));
        offset += sizeof(T);
        return value;
    }

    // A string, or an ordinal given back as "#n".
    std::wstring ReadNameOrOrdinal()
    {
        const uint16_t first = Read<uint16_t>();
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(Read<uint16_t>());
        std::wstring text;
        for (uint16_t unit = first; unit != 0 && !failed; unit = Read<uint16_t>())
            text.push_back(static_cast<wchar_t>(unit));
        return text;
    }

    void AlignToDword() { offset = (offset + 3) & ~size_t{3}; }
};

// rc.exe names the predefined classes by atom, windres by string: both mean the same.
inline std::wstring ClassName(std::wstring raw)
{
    if (raw == L"#128") return L"BUTTON";
    if (raw == L"#129") return L"EDIT";
    if (raw == L"#130") return L"STATIC";
    if (raw == L"#131") return L"LISTBOX";
    if (raw == L"#133") return L"COMBOBOX";
    for (wchar_t& c : raw)
        c = static_cast<wchar_t>(std::towupper(c));
    return raw;
}

inline DialogItemTemplate ReadItem(Reader& reader)
{
    reader.AlignToDword();
    DialogItemTemplate item{};
    item.helpId = reader.Read<uint32_t>();
    item.exStyle = reader.Read<uint32_t>();
    item.style = reader.Read<uint32_t>();
    item.x = reader.Read<int16_t>();
    item.y = reader.Read<int16_t>();
    item.cx = reader.Read<int16_t>();
    item.cy = reader.Read<int16_t>();
    item.id = reader.Read<int32_t>();
    item.windowClass = ClassName(reader.ReadNameOrOrdinal());
    item.text = reader.ReadNameOrOrdinal();
    item.extraCount = reader.Read<uint16_t>();
    reader.offset += item.extraCount;
    return item;
}

}  // namespace dialog_template_detail

// The Japanese (1041) template id of module; valid is false when it is missing, not
// an extended template, or shorter than its fields.
inline DialogTemplate ReadDialogTemplate(HMODULE module, int id)
{
    using namespace dialog_template_detail;
    DialogTemplate dialog{};
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(5) /* RT_DIALOG */,
                                  MAKEINTRESOURCEW(id), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (!loaded)
        return dialog;
    Reader reader{static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(module, found)};
    const uint16_t version = reader.Read<uint16_t>();
    const uint16_t signature = reader.Read<uint16_t>();
    dialog.helpId = reader.Read<uint32_t>();
    dialog.exStyle = reader.Read<uint32_t>();
    dialog.style = reader.Read<uint32_t>();
    const uint16_t itemCount = reader.Read<uint16_t>();
    dialog.x = reader.Read<int16_t>();
    dialog.y = reader.Read<int16_t>();
    dialog.cx = reader.Read<int16_t>();
    dialog.cy = reader.Read<int16_t>();
    dialog.menu = reader.ReadNameOrOrdinal();
    dialog.windowClass = reader.ReadNameOrOrdinal();
    dialog.caption = reader.ReadNameOrOrdinal();
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = reader.Read<uint16_t>();
        dialog.weight = reader.Read<uint16_t>();
        dialog.italic = reader.Read<uint8_t>();
        dialog.charset = reader.Read<uint8_t>();
        dialog.typeface = reader.ReadNameOrOrdinal();
    }
    for (uint16_t index = 0; index < itemCount && !reader.failed; ++index)
        dialog.items.push_back(ReadItem(reader));
    dialog.valid = version == 1 && signature == 0xFFFF && !reader.failed;
    return dialog;
}
