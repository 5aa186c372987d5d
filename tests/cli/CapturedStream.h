#pragma once
// A stdio stream into memory, standing in for standard output or standard error.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qortest {

class CapturedStream {
public:
    CapturedStream() : m_file(::open_memstream(&m_buffer, &m_size)) {}
    ~CapturedStream()
    {
        std::fclose(m_file);
        std::free(m_buffer);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* File() const { return m_file; }
    std::string Text() const
    {
        std::fflush(m_file);
        return std::string(m_buffer, m_size);
    }

private:
    char* m_buffer = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_file;
};

}  // namespace qortest
