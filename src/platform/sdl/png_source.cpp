#include "platform/sdl/png_source.hpp"

#include <png.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/sdl/large_block.hpp"

namespace sdlfront {

namespace {

void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Where a destination pixel's centre falls in the source, in 1/256 of a pixel, clamped to the
// source's first and last pixel.
std::int64_t sourcePosition(int d, int source, int dest) {
    std::int64_t p = ((2 * static_cast<std::int64_t>(d) + 1) * source * 256) / (2 * dest) - 128;
    return std::clamp<std::int64_t>(p, 0, (static_cast<std::int64_t>(source) - 1) * 256);
}

// (p * (256 - w) + q * w) / 256 for all four bytes, two at a time in 16-bit lanes: each lane's
// sum stays below 65536, so the lanes never spill into each other.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
    constexpr std::uint32_t kLanes = 0x00ff00ffu, kHalf = 0x00800080u;
    const std::uint32_t keep = 256 - w;
    const std::uint32_t low = (((p & kLanes) * keep + (q & kLanes) * w + kHalf) >> 8) & kLanes;
    const std::uint32_t high =
        ((((p >> 8) & kLanes) * keep + ((q >> 8) & kLanes) * w + kHalf) >> 8) & kLanes;
    return low | (high << 8);
}

#if defined(__SSE2__)
// mix() of four pixels at once, each byte widened to 16 bits: the same sums, the same rounding.
// wLow and wHigh hold the weights of the first two pixels and the last two, each weight in the
// four 16-bit lanes of its pixel's bytes.
inline __m128i mix4(__m128i p, __m128i q, __m128i wLow, __m128i wHigh) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128),
                  full = _mm_set1_epi16(256);
    auto half4 = [&](__m128i pp, __m128i qq, __m128i ww) {
        const __m128i sum =
            _mm_add_epi16(_mm_mullo_epi16(pp, _mm_sub_epi16(full, ww)), _mm_mullo_epi16(qq, ww));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    return _mm_packus_epi16(half4(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero), wLow),
                            half4(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero), wHigh));
}
#endif

// mix() over a row with one weight for all: out[i] = mix(p[i], q[i], w).
void mixRow(const std::uint32_t* p, const std::uint32_t* q, std::uint32_t w, std::uint32_t* out,
            int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i same = _mm_set1_epi16(static_cast<short>(w));
    for (; i + 4 <= n; i += 4) {
        const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i qv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mix4(pv, qv, same, same));
    }
#endif
    for (; i < n; ++i) out[i] = mix(p[i], q[i], w);
}

// Four bytes from p, wherever it points.
inline std::uint32_t load4(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The R, G, B bytes of a pixel, loaded with the byte after them, as B, G, R, A.
inline std::uint32_t bgraOfRgb(std::uint32_t v) {
    return 0xff000000u | (v & 0xffu) << 16 | (v & 0xff00u) | (v >> 16 & 0xffu);
}

// Bytes that may be read past a held source row's last pixel (and never used): rows are held
// with this much room after them.
constexpr size_t kRowSlack = 8;

// A source row blended across to the destination's width: out[x] mixes the pixels at xs[x] and
// xs[x] + 1 by wx[x]. Where xs[x] is the row's last pixel its weight is 0, so the bytes after
// the row that are read then do not count. A pixel is 3 bytes (the file's own R, G, B) or 4
// (libpng's B, G, R, A). Each byte is blended alone, so blending the bytes as they lie and
// putting them in order after gives the same pixels as putting them in order first.
template <int kBytes>
void stretchRow(const std::uint8_t* in, const int* xs, const std::uint32_t* wx,
                const std::uint16_t* lanes, std::uint32_t* out, int n) {
    auto word = [in](int sx) { return load4(in + kBytes * static_cast<size_t>(sx)); };
    auto inOrder = [](std::uint32_t v) { return kBytes == 3 ? bgraOfRgb(v) : v; };
    int x = 0;
#if defined(__SSE2__)
    auto four = [&](int shift) {
        return _mm_setr_epi32(
            static_cast<int>(word(xs[x] + shift)), static_cast<int>(word(xs[x + 1] + shift)),
            static_cast<int>(word(xs[x + 2] + shift)), static_cast<int>(word(xs[x + 3] + shift)));
    };
    for (; x + 4 <= n; x += 4) {
        __m128i v =
            mix4(four(0), four(1), _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 4 * x)),
                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 4 * x + 8)));
        if constexpr (kBytes == 3) {
            const __m128i byte = _mm_set1_epi32(0xff);
            v = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, byte), 16),
                                          _mm_and_si128(_mm_srli_epi32(v, 16), byte)),
                             _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(0xff00)),
                                          _mm_set1_epi32(static_cast<int>(0xff000000u))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
    }
#else
    (void)lanes;
#endif
    for (; x < n; ++x) out[x] = inOrder(mix(word(xs[x]), word(xs[x] + 1), wx[x]));
}

// libpng reports errors by longjmp: everything with a destructor is made before setjmp.
struct Reader {
    std::string* why;
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

bool open(Reader& r, const std::string& path) {
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file) {
        *r.why = "cannot open the file";
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r.why, onError, onWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.info) {
        *r.why = "out of memory";
        return false;
    }
    return true;
}

// Where every destination pixel comes from, worked out once for all the threads.
struct Plan {
    // Destination pixels are those of the part of a fullW x fullH scaling of the source.
    Plan(int sourceW, int sourceH, int fullW, int fullH, const ImagePart& part, bool rgb,
         bool alpha, void* out, int outPitch)
        : sw(sourceW),
          sh(sourceH),
          width(part.w),
          height(part.h),
          sameWidth(fullW == sourceW && part.x == 0 && part.w == fullW),
          rgb8(rgb),
          hasAlpha(alpha),
          stride(rgb ? (3 * static_cast<size_t>(sourceW) + 3) / 4 : static_cast<size_t>(sourceW)),
          pixels(static_cast<std::uint8_t*>(out)),
          pitch(outPitch),
          xs(part.w),
          wx(part.w),
          lanes(4 * static_cast<size_t>(part.w)),
          y0(part.h),
          wy(part.h) {
        for (int x = 0; x < width; ++x) {
            const std::int64_t p = sourcePosition(part.x + x, sw, fullW);
            xs[x] = static_cast<int>(p >> 8);
            wx[x] = static_cast<std::uint32_t>(p & 255);
            std::fill_n(&lanes[4 * static_cast<size_t>(x)], 4, static_cast<std::uint16_t>(wx[x]));
        }
        for (int y = 0; y < height; ++y) {
            const std::int64_t p = sourcePosition(part.y + y, sh, fullH);
            y0[y] = static_cast<int>(p >> 8);
            wy[y] = static_cast<std::uint32_t>(p & 255);
        }
    }
    // The last source row that destination row y is blended from.
    int lastRow(int y) const { return wy[y] == 0 ? y0[y] : std::min(y0[y] + 1, sh - 1); }

    int sw, sh, width, height;
    bool sameWidth;  // every destination column is the source column of its number
    bool rgb8;       // source rows are the file's own 8-bit R, G, B; else libpng's B, G, R, A
    bool hasAlpha;   // worth checking whether every pixel is opaque
    size_t stride;   // 32-bit words from one held source row to the next
    std::uint8_t* pixels;
    int pitch;
    std::vector<int> xs;
    std::vector<std::uint32_t> wx;
    std::vector<std::uint16_t> lanes;  // wx, each four times, as stretchRow's vector code reads it
    std::vector<int> y0;
    std::vector<std::uint32_t> wy;
};

// Source rows [first, first + n) as read, plan.stride words apart.
struct Held {
    const std::uint32_t* rows = nullptr;
    int first = 0;
};

// One thread's share of the destination rows, with scratch rows of its own.
class Scaler {
  public:
    explicit Scaler(const Plan& plan) : p_(plan) {
        across_[0].resize(std::max(plan.width, plan.sw));
        across_[1].resize(std::max(plan.width, plan.sw));
    }

    void rows(const Held& held, int from, int to) {
        for (int y = from; y < to; ++y) {
            // The two rows a destination row needs are held by the same call.
            const std::uint32_t* above = stretched(held, p_.y0[y]);
            const std::uint32_t* below = p_.wy[y] == 0 ? above : stretched(held, p_.lastRow(y));
            auto* out = reinterpret_cast<std::uint32_t*>(
                p_.pixels + static_cast<size_t>(y) * static_cast<size_t>(p_.pitch));
            if (p_.wy[y] == 0) {
                std::copy(above, above + p_.width, out);
            } else {
                mixRow(above, below, p_.wy[y], out, p_.width);
            }
            if (p_.hasAlpha) {
                for (int x = 0; x < p_.width; ++x) alphaAll_ &= out[x];
            }
        }
    }
    std::uint32_t alphaAll() const { return alphaAll_; }

  private:
    // Source row sy as B, G, R, A bytes.
    const std::uint32_t* bgra(const Held& held, int sy, std::uint32_t* into) {
        const std::uint32_t* row = held.rows + static_cast<size_t>(sy - held.first) * p_.stride;
        if (!p_.rgb8) return row;
        const auto* in = reinterpret_cast<const std::uint8_t*>(row);
        for (int x = 0; x < p_.sw; ++x) into[x] = bgraOfRgb(load4(in + 3 * static_cast<size_t>(x)));
        return into;
    }

    // Source row sy stretched across to the destination's width; the last two are kept, since
    // consecutive destination rows mostly share one.
    const std::uint32_t* stretched(const Held& held, int sy) {
        const int slot = sy & 1;
        std::uint32_t* out = across_[slot].data();
        if (row_[slot] == sy) return out;
        if (p_.sameWidth) {
            const std::uint32_t* in = bgra(held, sy, out);
            if (in != out) std::copy(in, in + p_.sw, out);
        } else {
            const auto* in = reinterpret_cast<const std::uint8_t*>(
                held.rows + static_cast<size_t>(sy - held.first) * p_.stride);
            if (p_.rgb8) {
                stretchRow<3>(in, p_.xs.data(), p_.wx.data(), p_.lanes.data(), out, p_.width);
            } else {
                stretchRow<4>(in, p_.xs.data(), p_.wx.data(), p_.lanes.data(), out, p_.width);
            }
        }
        row_[slot] = sy;
        return out;
    }

    const Plan& p_;
    std::vector<std::uint32_t> across_[2];
    int row_[2] = {-1, -1};
    std::uint32_t alphaAll_ = 0xff000000u;
};

// Reads n rows into rows, stride words apart; false once libpng has found the file broken.
// libpng reports that by longjmp, so nothing here has a destructor to skip.
bool readRows(png_structp png, std::uint32_t* rows, size_t stride, int n) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int i = 0; i < n; ++i)
        png_read_row(png, reinterpret_cast<png_bytep>(rows + i * stride), nullptr);
    return true;
}
bool readInterlaced(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

// Threads that blend the rows held while the reading thread reads the next ones: reading cannot
// be split, the blending can. A small picture is not worth starting threads for; then the
// reading thread blends as well.
class Crew {
  public:
    Crew(const Plan& plan, unsigned helpers) {
        for (unsigned i = 0; i < std::max(1u, helpers); ++i) scalers_.emplace_back(plan);
        for (unsigned i = 0; i < helpers; ++i) {
            try {
                threads_.emplace_back([this, i] { help(i); });
            } catch (const std::system_error&) {
                break;  // fewer threads then
            }
        }
    }
    ~Crew() {
        finish();
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        started_.notify_all();
        for (auto& t : threads_) t.join();
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    // Starts blending destination rows [from, to) from the source rows held, which must stay
    // as they are until finish.
    void start(const Held& held, int from, int to) {
        finish();
        if (threads_.empty()) {
            held_ = held;
            from_ = from;
            to_ = to;
            share(0);
            return;
        }
        {
            std::lock_guard guard(lock_);
            held_ = held;
            from_ = from;
            to_ = to;
            done_ = 0;
            ++round_;
        }
        started_.notify_all();
        busy_ = true;
    }
    // Waits for the rows started.
    void finish() {
        if (!busy_) return;
        std::unique_lock hold(lock_);
        finished_.wait(hold, [&] { return done_ == threads_.size(); });
        busy_ = false;
    }
    std::uint32_t alphaAll() const {
        std::uint32_t all = 0xff000000u;
        for (const auto& s : scalers_) all &= s.alphaAll();
        return all;
    }

  private:
    void help(unsigned i) {
        std::unique_lock hold(lock_);
        for (unsigned seen = 0;; seen = round_) {
            started_.wait(hold, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            // The range stays as it is until every helper is done with this round.
            hold.unlock();
            share(i);
            hold.lock();
            if (++done_ == threads_.size()) finished_.notify_one();
        }
    }
    void share(unsigned i) {
        const long n = to_ - from_, parts = std::max<long>(1, static_cast<long>(threads_.size()));
        scalers_[i].rows(held_, from_ + static_cast<int>(n * i / parts),
                         from_ + static_cast<int>(n * (i + 1) / parts));
    }

    std::vector<Scaler> scalers_;
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable started_, finished_;
    unsigned round_ = 0;  // bumped to start the helpers on the rows held
    size_t done_ = 0;     // helpers through with the current round
    bool stop_ = false;
    bool busy_ = false;  // the reading thread's own: a round started and not yet finished
    Held held_;
    int from_ = 0, to_ = 0;
};

constexpr int kHeldRows = 128;  // source rows read before they are blended
constexpr size_t kSlackWords = kRowSlack / sizeof(std::uint32_t);

bool scaleRows(png_structp png, const Plan& plan, bool interlaced, unsigned threads, bool& opaque,
               std::string& why) {
    const size_t bytes = static_cast<size_t>(plan.width) * static_cast<size_t>(plan.height) * 4;
    // The rows read outlive the crew, which may still be blending from them on a failed read.
    std::vector<std::uint32_t> whole, buffers[2], skipped;
    Crew crew(plan, bytes >= kLargeBlockBytes && threads > 1 ? threads - 1 : 0);
    if (interlaced) {
        // An interlaced file comes whole, in passes.
        whole.resize(plan.stride * static_cast<size_t>(plan.sh) + kSlackWords);
        std::vector<png_bytep> pointers(plan.sh);
        for (int y = 0; y < plan.sh; ++y)
            pointers[y] = reinterpret_cast<png_bytep>(&whole[plan.stride * y]);
        if (!readInterlaced(png, pointers.data())) return false;
        crew.start({whole.data(), 0}, 0, plan.height);
        crew.finish();
    } else {
        // Rows come in order and only forward, into two buffers in turn: while the destination
        // rows whose source rows one buffer holds are blended, the rows still needed are copied
        // to the other and more are read after them.
        const int room = std::min(plan.sh, kHeldRows);
        skipped.resize(plan.stride);
        for (auto& b : buffers) b.resize(plan.stride * static_cast<size_t>(room) + kSlackWords);
        int first = 0, count = 0;  // held: source rows [first, first + count), the next to read
        for (int y = 0, in = 0; y < plan.height; in ^= 1) {
            const int needed = plan.y0[y];
            if (needed >= first + count) {
                // Nothing held is needed any more; rows between are read and left.
                for (int next = first + count; next < needed; ++next) {
                    if (!readRows(png, skipped.data(), plan.stride, 1)) return false;
                }
                count = 0;
            } else {
                count = first + count - needed;
                std::copy_n(buffers[in ^ 1].data() + plan.stride * (needed - first),
                            plan.stride * count, buffers[in].data());
            }
            first = needed;
            const int more = std::min(room - count, plan.sh - (first + count));
            if (!readRows(png, buffers[in].data() + plan.stride * count, plan.stride, more))
                return false;
            count += more;
            int to = y;
            while (to < plan.height && plan.lastRow(to) < first + count) ++to;
            if (to == y) {
                why = "the rows to blend do not fit";  // cannot happen: room holds two rows
                return false;
            }
            crew.start({buffers[in].data(), first}, y, to);
            y = to;
        }
        crew.finish();
    }
    opaque = (crew.alphaAll() & 0xff000000u) == 0xff000000u;
    return true;
}
}  // namespace

bool readPngInfo(const std::string& path, PngInfo& out, std::string& why) {
    Reader r{&why};
    if (!open(r, path)) return false;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    out.width = static_cast<int>(png_get_image_width(r.png, r.info));
    out.height = static_cast<int>(png_get_image_height(r.png, r.info));
    const int type = png_get_color_type(r.png, r.info);
    out.alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    return true;
}

bool readPngScaled(const std::string& path, int width, int height, void* pixels, int pitch,
                   bool& opaque, std::string& why, unsigned threads) {
    return readPngPart(path, width, height, {0, 0, width, height}, pixels, pitch, opaque, why,
                       threads);
}

bool readPngPart(const std::string& path, int width, int height, const ImagePart& part,
                 void* pixels, int pitch, bool& opaque, std::string& why, unsigned threads) {
    Reader r{&why};
    if (!open(r, path)) return false;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    const int sw = static_cast<int>(png_get_image_width(r.png, r.info));
    const int sh = static_cast<int>(png_get_image_height(r.png, r.info));
    const int type = png_get_color_type(r.png, r.info);
    const bool transparent = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    const bool hasAlpha = (type & PNG_COLOR_MASK_ALPHA) || transparent;
    const bool rgb8 =
        type == PNG_COLOR_TYPE_RGB && png_get_bit_depth(r.png, r.info) == 8 && !transparent;
#ifdef PNG_IGNORE_ADLER32
    // The chunks' own checksums still guard the data; zlib's second one over the whole inflated
    // image costs a sixth of the read.
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    if (!rgb8) {
        // Every other kind of PNG comes out as 8-bit B, G, R, A.
        png_set_expand(r.png);
        png_set_strip_16(r.png);
        png_set_gray_to_rgb(r.png);
        png_set_bgr(r.png);
        png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
    }
    const bool interlaced = png_set_interlace_handling(r.png) > 1;
    png_read_update_info(r.png, r.info);
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) {
        why = "an image without pixels";
        return false;
    }
    if (part.x < 0 || part.y < 0 || part.w <= 0 || part.h <= 0 || part.x > width - part.w ||
        part.y > height - part.h) {
        why = "the part asked for is not inside the image";
        return false;
    }
    // From here on every read goes through readRows, with a setjmp of its own.
    return scaleRows(r.png, Plan(sw, sh, width, height, part, rgb8, hasAlpha, pixels, pitch),
                     interlaced, threads, opaque, why);
}

}  // namespace sdlfront
