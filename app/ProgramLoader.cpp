/*
 * Picks the product row once, at construction, from the number at the start of a small file.
 */
#include "app/ProgramLoader.h"

#include "text/StringFields.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace {

constexpr PRODUCT_INFO kProducts[] = {
    {0, "1.1", "Brightmoor"},
    {1, "1.1", "Halvet"},
    {2, "1.1.12", "OLK"},
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::span<const PRODUCT_INFO> ProductTable()
{
    return kProducts;
}

CProgramLoader::CProgramLoader(std::int32_t defaultVariant, const std::filesystem::path& versionFile)
    : m_nVariant(defaultVariant), m_pProductInfo(&kProducts[0])
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(versionFile.string().c_str(), "rb"));
    if (file) {
        char bytes[2] = {};
        const std::size_t got = std::fread(bytes, 1, sizeof bytes, file.get());
        // Only the bytes actually read are parsed, so a one-byte file works too.
        if (std::ferror(file.get()) == 0) m_nVariant = ReadLenientInt(std::string_view(bytes, got));
    }
    // Variant 7 matches no row: the pointer stays on row 0, set in the initializer, while
    // m_nVariant remains 7.
    for (const PRODUCT_INFO& product : kProducts)
        if (product.nId == m_nVariant) m_pProductInfo = &product;
}
