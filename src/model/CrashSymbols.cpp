/*
 * Puts function names to the frames of a crash report and gives threads a separate stack for their
 * signal handlers. In normal running, load walks the loaded modules and maps the symbol tables of
 * their files into a fixed array; at a crash, writeFrames searches that array and turns to dladdr
 * where it finds no function. The two share mappedModules and its atomic count, and a counted
 * entry stays mapped and unchanged, so a crash may read it at any moment. Libraries loaded after
 * the last call of load are known through dladdr alone.
 */
#include "CrashSymbols.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace wharfside::CrashSymbols {

namespace {

// One loaded file whose symbol table is mapped: where it lies in memory and its functions.
struct MappedModule {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    // What turns an address of the file into one in memory: with a bias of 0x7000, a symbol value
    // of 0x120 lies at 0x7120.
    std::uintptr_t bias = 0;
    const ElfW(Sym) * symbols = nullptr;
    std::size_t symbolCount = 0;
    const char* names = nullptr;
    std::size_t namesSize = 0;
    std::array<char, 512> file{};
};

constexpr std::size_t kMaxMappedModules = 256;
// Filled under the lock, read by a crash without it: an entry is complete before the count counts it.
std::array<MappedModule, kMaxMappedModules> mappedModules;
// Raised with release order and read by writeFrames with acquire order: a crash that sees a count
// of n also sees the first n entries complete.
std::atomic<std::size_t> mappedModuleCount{0};
std::mutex mappingModules;

// Maps the file and finds its symbol table (not the dynamic one, which lacks private functions);
// false for a file without one, as stripped libraries are.
bool mapSymbolTable(const char* file, MappedModule& module) {
    const int descriptor = ::open(file, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat info {};
    void* mapping = MAP_FAILED;
    if (::fstat(descriptor, &info) == 0 && static_cast<std::size_t>(info.st_size) >= sizeof(ElfW(Ehdr)))
        mapping =
            ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    ::close(descriptor);
    if (mapping == MAP_FAILED) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    const auto* bytes = static_cast<const unsigned char*>(mapping);
    const auto* header = static_cast<const ElfW(Ehdr)*>(mapping);
    const bool elf = std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 &&
                     header->e_ident[EI_CLASS] == ELFCLASS64 && header->e_shentsize == sizeof(ElfW(Shdr)) &&
                     header->e_shoff < size &&
                     header->e_shnum <= (size - header->e_shoff) / sizeof(ElfW(Shdr));
    if (elf) {
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(bytes + header->e_shoff);
        for (std::size_t i = 0; i < header->e_shnum; ++i) {
            const ElfW(Shdr)& table = sections[i];
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum) continue;
            const ElfW(Shdr)& names = sections[table.sh_link];
            // The offset is compared first, so that the subtraction cannot wrap. In a file of 1000
            // bytes, a table at 900 with 200 bytes fails, since only 100 are left.
            if (table.sh_offset > size || table.sh_size > size - table.sh_offset || names.sh_offset > size ||
                names.sh_size > size - names.sh_offset)
                break;
            // symbols and names point into the mapping, which therefore stays for the life of the
            // process; a file without a usable table is unmapped below.
            module.symbols = reinterpret_cast<const ElfW(Sym)*>(bytes + table.sh_offset);
            module.symbolCount = table.sh_size / sizeof(ElfW(Sym));
            module.names = reinterpret_cast<const char*>(bytes + names.sh_offset);
            module.namesSize = names.sh_size;
            return true;
        }
    }
    ::munmap(mapping, size);
    return false;
}

int mapLoadedModule(dl_phdr_info* info, std::size_t, void*) {
    const std::size_t count = mappedModuleCount.load(std::memory_order_relaxed);
    if (count >= kMaxMappedModules) return 1;
    // Start the wrong way round so that the first segment sets both. Segments at 0 with 0x1000
    // bytes and at 0x2000 with 0x500 give 0 and 0x2500; a module with no loadable segment is
    // skipped.
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        low = std::min<std::uintptr_t>(low, segment.p_vaddr);
        high = std::max<std::uintptr_t>(high, segment.p_vaddr + segment.p_memsz);
    }
    if (low >= high) return 0;
    // The entry after the last counted one serves as scratch space. A crash does not look at it
    // until the count is raised, so the early returns below need no undoing.
    MappedModule& module = mappedModules[count];
    module = {};
    module.bias = info->dlpi_addr;
    module.begin = info->dlpi_addr + low;
    module.end = info->dlpi_addr + high;
    for (std::size_t i = 0; i < count; ++i)
        if (mappedModules[i].begin == module.begin) return 0;
    // The program itself comes without a name.
    const bool program = !info->dlpi_name || !*info->dlpi_name;
    const char* file = program ? "/proc/self/exe" : info->dlpi_name;
    if (program) {
        const ssize_t length = ::readlink(file, module.file.data(), module.file.size() - 1);
        module.file[length > 0 ? static_cast<std::size_t>(length) : 0] = '\0';
    } else {
        std::strncpy(module.file.data(), file, module.file.size() - 1);
    }
    // A module without a symbol table is not counted, so its entry is reused and the next load
    // tries that file again.
    if (mapSymbolTable(file, module)) mappedModuleCount.store(count + 1, std::memory_order_release);
    return 0;
}

void writeCrashText(int descriptor, const char* text) {
    std::size_t remaining = std::strlen(text);
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, text, remaining);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        remaining -= static_cast<std::size_t>(written);
    }
}

void writeCrashHex(int descriptor, std::uintptr_t value) {
    // Room for "0x", two digits per byte and the terminator, filled from the end: 0x2a puts down
    // 'a', '2', 'x' and '0' in that order. The do loop runs once even for 0, which gives "0x0".
    char digits[2 + 2 * sizeof value + 1];
    char* at = digits + sizeof digits - 1;
    *at = '\0';
    do {
        *--at = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    *--at = 'x';
    *--at = '0';
    writeCrashText(descriptor, at);
}

// The function of the table that holds the address, and where it starts.
const char* functionAt(const MappedModule& module, std::uintptr_t address, std::uintptr_t& start) {
    for (std::size_t i = 0; i < module.symbolCount; ++i) {
        const ElfW(Sym)& symbol = module.symbols[i];
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
            symbol.st_value == 0 || symbol.st_name >= module.namesSize)
            continue;
        const std::uintptr_t low = module.bias + symbol.st_value;
        // A symbol of size 0 counts as one byte long, so it is found at its start address and
        // nowhere else.
        if (address >= low && address < low + std::max<std::uintptr_t>(symbol.st_size, 1)) {
            start = low;
            return module.names + symbol.st_name;
        }
    }
    return nullptr;
}

// The thread's own alternate signal stack, taken back when the thread ends.
struct OwnSignalStack {
    void* mapping = nullptr;
    std::size_t size = 0;

    // The stack is switched off before its memory goes, or a signal in between would run on
    // unmapped pages. sigaltstack acts on the calling thread, which is the right one here because
    // a thread_local is destroyed by its own thread.
    ~OwnSignalStack() {
        if (!mapping) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(mapping, size);
    }
};

}  // namespace

void load() {
    std::lock_guard lock(mappingModules);
    ::dl_iterate_phdr(&mapLoadedModule, nullptr);
}

void writeFrames(int descriptor, void* const* frames, int count) {
    const std::size_t modules = mappedModuleCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        // A return address lies after its call, possibly in the next function already.
        const std::uintptr_t lookup = i > 0 && address > 0 ? address - 1 : address;
        const char* file = nullptr;
        const char* function = nullptr;
        std::uintptr_t start = 0;
        // A module that holds the address but no matching function still supplies the file name;
        // dladdr is then asked for the function alone.
        for (std::size_t m = 0; m < modules && !function; ++m) {
            const MappedModule& module = mappedModules[m];
            if (lookup < module.begin || lookup >= module.end) continue;
            file = module.file.data();
            function = functionAt(module, lookup, start);
        }
        Dl_info info{};
        if (!function && ::dladdr(reinterpret_cast<void*>(lookup), &info)) {
            if (!file) file = info.dli_fname;
            if (info.dli_sname) {
                function = info.dli_sname;
                start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
            }
        }
        writeCrashText(descriptor, file && *file ? file : "??");
        if (function) {
            writeCrashText(descriptor, "(");
            writeCrashText(descriptor, function);
            writeCrashText(descriptor, "+");
            // Counted from the address itself, not from lookup. If a function of 0x20 bytes at
            // 0x1000 ends in a call, the return address is 0x1020; 0x101f finds the function and
            // "+0x20" is printed.
            writeCrashHex(descriptor, address - start);
            writeCrashText(descriptor, ")");
        }
        writeCrashText(descriptor, " [");
        writeCrashHex(descriptor, address);
        writeCrashText(descriptor, "]\n");
    }
}

void ensureThreadSignalStack() {
    thread_local OwnSignalStack own;
    if (own.mapping) return;
    stack_t current{};
    // A stack set up by someone else is kept; own stays empty, so its destructor leaves that stack
    // alone.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Room for the report: the unwinder, the symbol lookup and the file's writing.
    const std::size_t usable =
        (std::max<std::size_t>(64 * 1024, static_cast<std::size_t>(::sysconf(_SC_SIGSTKSZ))) + page - 1) /
        page * page;
    // One page more for the guard at the low end, towards which the stack grows. With pages of
    // 4096 bytes and the minimum of 65536 usable, 69632 are mapped.
    const std::size_t size = usable + page;
    void* mapping =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return;
    // A handler running past its stack faults on the guard page instead of writing over memory.
    ::mprotect(mapping, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = usable;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping, size);
        return;
    }
    // Recorded only once the stack is installed, so after a failure the next call tries again.
    own.mapping = mapping;
    own.size = size;
}

}  // namespace wharfside::CrashSymbols
