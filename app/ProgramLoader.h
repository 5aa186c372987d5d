#pragma once
// The product variant the program presents itself as, chosen at start from "version.txt":
// its version text (shown in titles) and its company word (naming the settings key and the
// per-user folder).

#include <cstdint>
#include <filesystem>
#include <span>

struct PRODUCT_INFO {
    std::int32_t nId;
    const char* pszVersion;
    const char* pszCompany;
};

// The variant without a "version.txt".
inline constexpr std::int32_t kDefaultProductVariant = 2;

// The built-in variants, in order.
std::span<const PRODUCT_INFO> ProductTable();

class CProgramLoader {
public:
    // Reads the variant number from the first two bytes of versionFile; a missing or
    // unreadable file keeps defaultVariant. A number without a row selects row 0.
    explicit CProgramLoader(std::int32_t defaultVariant, const std::filesystem::path& versionFile = "version.txt");
    virtual ~CProgramLoader() = default;
    CProgramLoader(const CProgramLoader&) = delete;
    CProgramLoader& operator=(const CProgramLoader&) = delete;

    const char* GetVersion() const { return m_pProductInfo->pszVersion; }
    const char* GetCompany() const { return m_pProductInfo->pszCompany; }

    std::int32_t m_nVariant;
    const PRODUCT_INFO* m_pProductInfo;
};
