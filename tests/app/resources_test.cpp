// The resources as compiled into the program: the main window's template read back
// from its binary form, the icon groups, the manifest and the version block of the
// built Quirewick.exe, and what the manifest does to a process that carries it.
// The DPI awareness functions are declared for Windows 10 only.
#undef WINVER
#undef _WIN32_WINNT
// Both macros are set before windows.h is included, because the headers test them as they are
// read; a value set after the include would bring in no further declarations.
#define WINVER 0x0A00
#define _WIN32_WINNT 0x0A00
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>
#include <wrl/client.h>
#include <xmllite.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/common/dialog_template_checks.h"

namespace {

// A view of one resource's bytes. Nothing is copied or owned: the bytes belong to the loaded
// module and can be read as long as it stays loaded. Null data with size 0 stands for a resource
// that was not found.
struct Blob {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// Looks in the running test executable itself, where ProgramImage::Find looks in the built
// program. The type comes first here, while FindResourceW takes the name first.
Blob FindBlob(const wchar_t* type, const wchar_t* name)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    // LockResource gives a pointer into the mapped module, so there is nothing to unlock or free
    // afterwards.
    return {static_cast<const BYTE*>(LockResource(LoadResource(module, found))),
            SizeofResource(module, found)};
}

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// Template order is the tab order: the settings button follows the create button.
const ExpectedDialogItem mainControls[] = {
    {IDC_FILE_LIST, L"LISTBOX", L"", 7, 7, 108, 152,
     CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT
         | LBS_EXTENDEDSEL},
    {IDC_THUMBNAIL, L"EDIT", L"", 120, 7, 52, 67,
     CHILD | WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL},
    {IDC_UP, L"BUTTON", L"上へ", 122, 79, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_DOWN, L"BUTTON", L"下へ", 122, 96, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_DELETE, L"BUTTON", L"削除", 122, 113, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_CREATE, L"BUTTON", L"作成...", 122, 158, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_SETTINGS, L"BUTTON", L"設定...", 122, 137, 50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {IDC_STATUS_LINE, L"STATIC", L"", 7, 162, 108, 10, CHILD | SS_LEFTNOWORDWRAP | SS_NOPREFIX},
};

TEST(Resources, MainTemplateMatchesItsDesign)
{
    const DialogTemplate dialog = ReadDialogTemplate(GetModuleHandleW(nullptr), IDD_MAIN);
    // The checks below compare fields of the template, so the test stops here when it could not be
    // read.
    ASSERT_TRUE(dialog.valid);
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.exStyle, 0u);
    const DWORD expectedStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX
                                | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | DS_CENTER;
    // The whole style word is compared, so a bit too many fails just as a missing one does.
    EXPECT_EQ(dialog.style, expectedStyle) << StyleDifference(dialog.style, expectedStyle);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 179);
    EXPECT_EQ(dialog.cy, 179);
    EXPECT_EQ(dialog.menu, L"");
    EXPECT_EQ(dialog.windowClass, L"");  // the system's dialog class
    EXPECT_EQ(dialog.caption, L"Quirewick");
    ExpectShellDlgFont(dialog);

    ExpectDialogItems(dialog, mainControls);
}

// One icon group and the image widths it must hold. Being a set, it leaves the order of the images
// in the group open.
struct IconGroupCase {
    WORD group;
    std::set<int> sizes;
};

const IconGroupCase iconGroups[] = {
    {IDI_LARGE, {16, 32}},
    {IDI_SMALL, {16}},
};

class IconGroupTest : public testing::TestWithParam<IconGroupCase> {};

// Every image of the group is 32 bits per pixel with real transparency: some pixels
// fully transparent, some opaque.
TEST_P(IconGroupTest, ImagesHaveTheirSizesAndAlpha)
{
    const IconGroupCase& row = GetParam();
    const Blob group = FindBlob(RT_GROUP_ICON, MAKEINTRESOURCEW(row.group));
    ASSERT_NE(group.data, nullptr);
    ASSERT_GE(group.size, 6u);
    // A group is a 6-byte header, whose last word at offset 4 is the image count, followed by
    // 14-byte entries. Two images make 6 + 14 * 2 = 34 bytes; the check below demands exactly that
    // size, which keeps the loop inside the resource.
    const WORD count = *reinterpret_cast<const WORD*>(group.data + 4);
    ASSERT_EQ(group.size, 6u + 14u * count);
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = group.data + 6 + 14 * i;
        // One byte cannot hold 256, so 0 stands for that size.
        const int width = entry[0] ? entry[0] : 256;
        const int height = entry[1] ? entry[1] : 256;
        WORD bitCount, imageId;
        std::memcpy(&bitCount, entry + 6, 2);
        // The entry holds no pixels: the word at offset 12 is the id of a separate RT_ICON
        // resource, looked up below.
        std::memcpy(&imageId, entry + 12, 2);
        EXPECT_EQ(width, height);
        EXPECT_EQ(bitCount, 32);
        sizes.insert(width);

        const Blob image = FindBlob(RT_ICON, MAKEINTRESOURCEW(imageId));
        // The header and four bytes per pixel are the least an image needs; 16 by 16 makes 40 +
        // 1024 = 1064 bytes, and the mask comes on top. An image that was not found has size 0 and
        // stops here, before its null data is read.
        ASSERT_GE(image.size, sizeof(BITMAPINFOHEADER) + width * height * 4u);
        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data, sizeof header);
        EXPECT_EQ(header.biBitCount, 32);
        EXPECT_EQ(header.biWidth, width);
        // An icon's bitmap header counts the colour rows and the mask rows together, so a 16-pixel
        // image states 32.
        EXPECT_EQ(header.biHeight, height * 2);
        int transparent = 0, opaque = 0;
        for (int p = 0; p < width * height; ++p) {
            // At 32 bits there is no palette, so the pixels start right after the header, and
            // alpha is the last of each four bytes. With a 40-byte header, pixel 1 has its alpha
            // at 40 + 4 + 3 = 47.
            const BYTE alpha = image.data[header.biSize + p * 4 + 3];
            transparent += alpha == 0;
            opaque += alpha == 255;
        }
        EXPECT_GT(transparent, 0);
        // More than a third must be fully opaque: for 16 by 16 that is 256 / 3 = 85, so at least
        // 86 pixels. An image that is nearly all transparent fails here.
        EXPECT_GT(opaque, width * height / 3);
    }
    EXPECT_EQ(sizes, row.sizes);

    // Loaded as the program loads it.
    const int loadSize = *row.sizes.rbegin();
    // The set is sorted, so loadSize is the group's largest image: 32 for IDI_LARGE, 16 for
    // IDI_SMALL. The icon is loaded without LR_SHARED and so has to be destroyed by the test.
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(row.group),
                                               IMAGE_ICON, loadSize, loadSize, LR_LOADTRANSPARENT));
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    // GetIconInfo makes new bitmaps for the colour and the mask; both are deleted below, apart
    // from the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour = {};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, loadSize);
    EXPECT_EQ(colour.bmHeight, loadSize);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

INSTANTIATE_TEST_SUITE_P(Groups, IconGroupTest, testing::ValuesIn(iconGroups));

// One element of a manifest: where it sits, its attributes and its text.
struct ManifestElement {
    std::wstring path;        // local names from the root, joined with '/'
    std::wstring ns;          // namespace URI
    std::map<std::wstring, std::wstring> attributes;
    std::wstring text;
};

// The mingw-w64 import libraries lack xmllite, so its one entry point is looked up.
Microsoft::WRL::ComPtr<IXmlReader> MakeXmlReader()
{
    using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
    // The library stays loaded on purpose of use: the reader handed back runs code inside it, so
    // freeing it here would leave the caller with dead function pointers.
    HMODULE xmllite = LoadLibraryW(L"xmllite.dll");
    // The step through void* converts between unrelated function pointer types without a compiler
    // warning about the cast.
    auto create = reinterpret_cast<CreateXmlReaderFunction>(
        reinterpret_cast<void*>(GetProcAddress(xmllite, "CreateXmlReader")));
    Microsoft::WRL::ComPtr<IXmlReader> reader;
    if (!create || FAILED(create(__uuidof(IXmlReader), &reader, nullptr)))
        return nullptr;
    return reader;
}

// The getter is passed as a member pointer because GetLocalName and GetNamespaceUri have the same
// signature. The result describes whatever the reader stands on, be it an element or one of its
// attributes.
std::wstring CurrentName(IXmlReader* reader, HRESULT (STDMETHODCALLTYPE IXmlReader::*get)(LPCWSTR*, UINT*))
{
    const wchar_t* name = nullptr;
    UINT length = 0;
    (reader->*get)(&name, &length);
    // Copied at once, since the reader owns the characters and may reuse their memory when it
    // moves on.
    return std::wstring(name, length);
}

// Every element of the manifest, in document order; empty when it is not well formed.
std::vector<ManifestElement> ParseManifest(const Blob& blob)
{
    Microsoft::WRL::ComPtr<IXmlReader> reader = MakeXmlReader();
    Microsoft::WRL::ComPtr<IStream> stream;
    // SHCreateMemStream returns a reference that is already counted. Attach takes it over as it
    // is; a plain assignment would add a second one and leak the stream.
    stream.Attach(SHCreateMemStream(blob.data, blob.size));
    if (!reader || !stream || FAILED(reader->SetInput(stream.Get())))
        return {};
    std::vector<ManifestElement> elements;
    std::vector<std::wstring> path;
    // Grows and shrinks in step with path. It holds indexes and not pointers, because elements
    // moves its contents in memory as it grows.
    std::vector<size_t> open;   // index in elements of each open element
    XmlNodeType node;
    HRESULT result;
    // Read gives S_OK for each node, S_FALSE at the end of the input and a failure code for
    // malformed XML. SUCCEEDED would not do as the loop's test, since S_FALSE passes it.
    while ((result = reader->Read(&node)) == S_OK) {
        if (node == XmlNodeType_Element) {
            ManifestElement element;
            // The name goes on the stack before the path is joined, so an element's path ends in
            // its own name: trustInfo inside assembly becomes assembly/trustInfo.
            path.push_back(CurrentName(reader.Get(), &IXmlReader::GetLocalName));
            for (const auto& part : path)
                element.path += (element.path.empty() ? L"" : L"/") + part;
            element.ns = CurrentName(reader.Get(), &IXmlReader::GetNamespaceUri);
            // This and the namespace are asked for before the attribute loop, which moves the
            // reader off the element and onto its attributes.
            const bool empty = reader->IsEmptyElement();
            for (HRESULT more = reader->MoveToFirstAttribute(); more == S_OK;
                 more = reader->MoveToNextAttribute()) {
                const wchar_t* value = nullptr;
                reader->GetValue(&value, nullptr);
                element.attributes[CurrentName(reader.Get(), &IXmlReader::GetLocalName)] = value;
            }
            elements.push_back(element);
            open.push_back(elements.size() - 1);
            // A self-closing element brings no end node. Without these pops, the siblings after it
            // would be recorded as its children.
            if (empty) {
                path.pop_back();
                open.pop_back();
            }
        } else if (node == XmlNodeType_EndElement) {
            path.pop_back();
            open.pop_back();
        } else if (node == XmlNodeType_Text && !open.empty()) {
            // Text goes to the innermost open element and is appended, as it may come in several
            // pieces. Indentation arrives as a different node type and is not collected.
            const wchar_t* value = nullptr;
            reader->GetValue(&value, nullptr);
            elements[open.back()].text += value;
        }
    }
    // When reading stopped on an error, the elements gathered so far are dropped, so a caller does
    // not mistake half a manifest for a whole one.
    return result == S_FALSE ? elements : std::vector<ManifestElement>{};
}

// Gives the first element whose path and namespace both match exactly, or null. The pointer leads
// into the vector and is good as long as that is not changed.
const ManifestElement* FindElement(const std::vector<ManifestElement>& elements,
                                   const std::wstring& path, const std::wstring& ns)
{
    for (const auto& element : elements)
        if (element.path == path && element.ns == ns)
            return &element;
    return nullptr;
}

// The built program, loaded as data only.
struct ProgramImage {
    // Mapped for its resources: none of the program's code runs and its imports are not loaded.
    // The module is null when the file cannot be loaded, which the test checks before using it.
    ProgramImage()
        : module(LoadLibraryExW(QW_PROGRAM, nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~ProgramImage() { FreeLibrary(module); }
    // The bytes returned lie in the mapped file, so they must not be used after this object is
    // gone.
    Blob Find(const wchar_t* type, const wchar_t* name) const
    {
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        return {static_cast<const BYTE*>(LockResource(LoadResource(module, found))),
                SizeofResource(module, found)};
    }
    HMODULE module;
};

// The lookups compare namespaces as well as names, so an element put under the wrong one counts as
// missing. Of the settings, dpiAware belongs to the 2005 namespace, the other two to the 2016 one.
constexpr wchar_t kAsmV1[] = L"urn:schemas-microsoft-com:asm.v1";
constexpr wchar_t kAsmV3[] = L"urn:schemas-microsoft-com:asm.v3";
constexpr wchar_t kSettings2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr wchar_t kSettings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// The program's manifest: asInvoker, the common controls 6, the systems it was made
// for, per-monitor DPI awareness and long paths.
TEST(Resources, ProgramManifestDeclaresItsFourParts)
{
    const ProgramImage program;
    ASSERT_NE(program.module, nullptr);
    // Resource 1 is the one the loader takes for an executable.
    const std::vector<ManifestElement> manifest = ParseManifest(program.Find(RT_MANIFEST, MAKEINTRESOURCEW(1)));
    ASSERT_FALSE(manifest.empty());

    const ManifestElement* level = FindElement(
        manifest, L"assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel", kAsmV3);
    ASSERT_NE(level, nullptr);
    // A missing attribute makes at() throw, which the test framework reports as a failure of this
    // test.
    EXPECT_EQ(level->attributes.at(L"level"), L"asInvoker");
    EXPECT_EQ(level->attributes.at(L"uiAccess"), L"false");

    const ManifestElement* controls =
        FindElement(manifest, L"assembly/dependency/dependentAssembly/assemblyIdentity", kAsmV1);
    ASSERT_NE(controls, nullptr);
    const std::map<std::wstring, std::wstring> expectedIdentity = {
        {L"type", L"win32"},          {L"name", L"Microsoft.Windows.Common-Controls"},
        {L"version", L"6.0.0.0"},     {L"processorArchitecture", L"*"},
        {L"publicKeyToken", L"6595b64144ccf1df"}, {L"language", L"*"}};
    // The maps are compared whole, so an extra attribute fails as well as a missing or different
    // one.
    EXPECT_EQ(controls->attributes, expectedIdentity);

    std::set<std::wstring> systems;
    for (const auto& element : manifest)
        if (element.path == L"assembly/compatibility/application/supportedOS")
            systems.insert(element.attributes.at(L"Id"));
    const std::set<std::wstring> expectedSystems = {
        L"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",   // Windows 7
        L"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",   // Windows 8
        L"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",   // Windows 8.1
        L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",   // Windows 10 and 11
    };
    // Sets again: the order in the manifest is free, but a system beyond the four fails too.
    EXPECT_EQ(systems, expectedSystems);

    struct Setting {
        const wchar_t* name;
        const wchar_t* ns;
        const wchar_t* value;
    };
    const Setting settings[] = {
        // Windows 10 1607 does not know PerMonitorV2 and takes the second.
        {L"dpiAwareness", kSettings2016, L"PerMonitorV2, PerMonitor"},
        // Windows 8.1 to 10 1511 read only this one.
        {L"dpiAware", kSettings2005, L"true/pm"},
        {L"longPathAware", kSettings2016, L"true"},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(testing::Message() << setting.name);
        const ManifestElement* element = FindElement(
            manifest, std::wstring(L"assembly/application/windowsSettings/") + setting.name, setting.ns);
        ASSERT_NE(element, nullptr);
        // The text must match to the character, including the blank after the comma.
        EXPECT_EQ(element->text, setting.value);
    }

    // The tests that carry the resource script run under the same manifest.
    const Blob own = FindBlob(RT_MANIFEST, MAKEINTRESOURCEW(1));
    const Blob built = program.Find(RT_MANIFEST, MAKEINTRESOURCEW(1));
    // Equal sizes are settled first, so that memcmp cannot run past the shorter manifest. A test
    // executable without a manifest has size 0 and stops here.
    ASSERT_EQ(own.size, built.size);
    EXPECT_EQ(std::memcmp(own.data, built.data, own.size), 0);
}

std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    // The table's name is the language and the code page in hexadecimal: 0411 is Japanese, and
    // 04b0 is 1200, Unicode. These are the two numbers the Translation check below expects, and
    // the key must change along with them.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041104b0\\") + name;
    if (!VerQueryValueW(block.data(), key.c_str(), &value, &length) || length == 0)
        return L"<missing>";
    // The value points into the block, and the return makes a copy of it. A string that is absent
    // has given a marker text above, which shows up in the failed comparison.
    return static_cast<const wchar_t*>(value);
}

// The version block as Explorer reads it, in Japanese, with the project's version.
TEST(Resources, ProgramVersionBlockReadsBack)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(QW_PROGRAM, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(QW_PROGRAM, 0, size, block.data()));

    // The pointers set by VerQueryValueW lead into block, which therefore has to outlive them.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first, hence minor before major. Version 1.2.3 gives 0x00010002
    // here and, with the patch in the high word, 0x00030000 below.
    const DWORD versionHigh = MAKELONG(QW_EXPECTED_MINOR, QW_EXPECTED_MAJOR);
    const DWORD versionLow = MAKELONG(0, QW_EXPECTED_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, versionHigh);
    EXPECT_EQ(fixed->dwFileVersionLS, versionLow);
    EXPECT_EQ(fixed->dwProductVersionMS, versionHigh);
    EXPECT_EQ(fixed->dwProductVersionLS, versionLow);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    // A flag counts when the mask declares it valid, so the others are left out of the comparison.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are one pair of words, language and code page; a second translation would make it
    // longer.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0411);
    EXPECT_EQ(translation[1], 1200);

    EXPECT_EQ(VersionString(block, L"FileDescription"), L"Quirewick");
    EXPECT_EQ(VersionString(block, L"ProductName"), L"Quirewick");
    EXPECT_EQ(VersionString(block, L"FileVersion"), QW_EXPECTED_VERSION);
    EXPECT_EQ(VersionString(block, L"ProductVersion"), QW_EXPECTED_VERSION);
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), L"Quirewick.exe");
}

// What the loader made of this process's manifest, which is the program's.
TEST(Resources, ManifestSettingsTakeEffectInTheProcess)
{
    wchar_t value[64] = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, kSettings2016, L"dpiAwareness", value, 64, &written));
    EXPECT_STREQ(value, L"PerMonitorV2, PerMonitor");
    // The setting's text alone does not show that it was applied, so the thread's actual awareness
    // is checked too. Both PerMonitorV2 and PerMonitor give this value, so either choice by the
    // system passes.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}

std::wstring ModuleFileName(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

// Wine 8's comctl32 answers DllGetVersion with 5.81 from either assembly, so the
// version is taken from the activation context that chose the file.
TEST(Resources, CommonControlsAreVersionSix)
{
    // Loaded by its bare name, so that the activation context can redirect it to the assembly's
    // own file.
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    ACTCTX_SECTION_KEYED_DATA redirection = {};
    redirection.cbSize = sizeof redirection;
    // The flag asks for the activation context's handle along with the data. That handle comes
    // with a reference, which ReleaseActCtx gives back below.
    ASSERT_TRUE(FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                         ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                         &redirection));
    // Aligned because a structure with pointers is read straight out of these bytes. Its strings
    // lie in the buffer too.
    alignas(8) BYTE buffer[4096] = {};
    DWORD index = redirection.ulAssemblyRosterIndex;
    SIZE_T needed = 0;
    const BOOL queried = QueryActCtxW(0, redirection.hActCtx, &index,
                                      AssemblyDetailedInformationInActivationContext, buffer,
                                      sizeof buffer, &needed);
    // Released before the result is asserted, since a failed assertion leaves the function.
    ReleaseActCtx(redirection.hActCtx);
    ASSERT_TRUE(queried);
    const auto* assembly = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer);
    const std::wstring identity = assembly->lpAssemblyEncodedAssemblyIdentity;
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for a prefix.
    EXPECT_EQ(identity.rfind(L"Microsoft.Windows.Common-Controls,", 0), 0u) << identity;
    EXPECT_NE(identity.find(L"version=\"6."), std::wstring::npos) << identity;
    // The file loaded is that assembly's, and the dialogs' buttons are its.
    const std::wstring folder = assembly->lpAssemblyDirectoryName;
    // The backslashes on both sides make the whole folder name match, not a part of a longer one.
    EXPECT_NE(ModuleFileName(controls).find(L"\\" + folder + L"\\"), std::wstring::npos)
        << ModuleFileName(controls);
    WNDCLASSEXW button = {};
    button.cbSize = sizeof button;
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"BUTTON", &button));
    HMODULE buttonModule = nullptr;
    // Finds the module that contains the button's window procedure. The reference count is left
    // alone, so this handle needs no FreeLibrary.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const wchar_t*>(button.lpfnWndProc), &buttonModule);
    EXPECT_EQ(buttonModule, controls);

    INITCOMMONCONTROLSEX init = {sizeof init, ICC_PROGRESS_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    // Created without WS_VISIBLE, so nothing appears on the screen. The position 25 lies within
    // the range 0 to 40 and must read back unchanged.
    HWND progress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 200, 20, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(progress, nullptr);
    SendMessageW(progress, PBM_SETRANGE32, 0, 40);
    SendMessageW(progress, PBM_SETPOS, 25, 0);
    EXPECT_EQ(SendMessageW(progress, PBM_GETPOS, 0, 0), 25);
    // The window goes before the library reference, as its window procedure lies in that library.
    DestroyWindow(progress);
    FreeLibrary(controls);
}
}  // namespace
