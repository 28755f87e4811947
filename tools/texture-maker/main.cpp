// Makes Tolvo's default textures, deterministically, as PNG files:
//   tolvo_leaf.png         a leaf with alpha (transparent around it), stem at the bottom centre
//                          and tip at the top, as the built-in leaf quad maps its texture;
//   tolvo_bark.png         bark in furrows running along the branch (v), repeating in u and v;
//   tolvo_bark_normal.png  the bark's tangent-space normal map, from the same furrows.
// Usage: tolvo-texture-maker OUTPUT_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr int kSize = 256;
constexpr double kPi = 3.14159265358979323846;

// Smooth value noise that repeats every `period` cells, from a fixed hash: the same on every
// machine.
double Hash(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFFFF) / 16777215.0;
}

double Noise(double x, double y, int period_x, int period_y)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) { return Hash(((i % period_x) + period_x) % period_x, ((j % period_y) + period_y) % period_y); };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Bark height in [0, 1] at texel (x, y): furrows along y, wavering, with finer grain.
double BarkHeight(int x, int y)
{
    const double u = static_cast<double>(x) / kSize, v = static_cast<double>(y) / kSize;
    const double waver = 0.06 * (Noise(u * 4, v * 3, 4, 3) - 0.5);
    const double ridges = 0.5 + 0.5 * std::sin((u + waver) * 2 * kPi * 8 + 3 * Noise(u * 8, v * 4, 8, 4));
    const double grain = Noise(u * 32, v * 8, 32, 8);
    return std::pow(ridges, 1.5) * 0.8 + grain * 0.2;
}

unsigned char Byte(double v) { return static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255)); }

bool Write(const std::string& path, int channels, const std::vector<unsigned char>& pixels)
{
    if (stbi_write_png(path.c_str(), kSize, kSize, channels, pixels.data(), kSize * channels) == 0) {
        std::fprintf(stderr, "tolvo-texture-maker: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::vector<unsigned char> Leaf()
{
    std::vector<unsigned char> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // t from 0 at the stem (bottom row) to 1 at the tip (top row); s across, -1 to 1.
            const double t = 1.0 - (y + 0.5) / kSize, s = ((x + 0.5) / kSize) * 2 - 1;
            const double blade = t < 0.08 ? 0 : std::sin(kPi * std::pow((t - 0.08) / 0.92, 0.8)) * 0.82;
            const double edge = std::fabs(s) - blade;
            const bool stem = t < 0.12 && std::fabs(s) < 0.025;
            const double vein = std::fabs(s) < 0.02 ? 1 : 0;
            const double side_vein = std::fabs(std::fmod(t * 9 - std::fabs(s) * 2.2 + 10, 1.0) - 0.5) < 0.04 ? 0.6 : 0;
            double alpha = stem ? 1 : std::fmin(1, std::fmax(0, -edge * 60));
            const double shade = 0.75 + 0.25 * Noise(x / 16.0, y / 16.0, 16, 16) - 0.15 * std::fabs(s);
            double r = 0.16 * shade, g = 0.42 * shade, b = 0.10 * shade;
            const double light = std::fmax(vein, side_vein * (blade - std::fabs(s) > 0.05 ? 1 : 0));
            r += 0.20 * light;
            g += 0.22 * light;
            b += 0.06 * light;
            if (stem) r = 0.30, g = 0.35, b = 0.12;
            unsigned char* p = &px[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = Byte(r), p[1] = Byte(g), p[2] = Byte(b), p[3] = Byte(alpha);
        }
    return px;
}

std::vector<unsigned char> Bark()
{
    std::vector<unsigned char> px(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double h = BarkHeight(x, y);
            const double tint = 0.9 + 0.2 * Noise(x / 32.0, y / 32.0, 8, 8);
            unsigned char* p = &px[static_cast<size_t>((y * kSize + x) * 3)];
            p[0] = Byte((0.16 + 0.30 * h) * tint), p[1] = Byte((0.10 + 0.20 * h) * tint), p[2] = Byte((0.06 + 0.12 * h) * tint);
        }
    return px;
}

std::vector<unsigned char> BarkNormals()
{
    std::vector<unsigned char> px(kSize * kSize * 3);
    const double strength = 6.0;
    auto h = [](int x, int y) { return BarkHeight((x + kSize) % kSize, (y + kSize) % kSize); };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // glTF's normal maps: +X to the right (u), +Y up the image (against v), +Z out.
            const double dx = (h(x + 1, y) - h(x - 1, y)) * 0.5 * strength;
            const double dy = (h(x, y - 1) - h(x, y + 1)) * 0.5 * strength;
            const double n = std::sqrt(dx * dx + dy * dy + 1);
            unsigned char* p = &px[static_cast<size_t>((y * kSize + x) * 3)];
            p[0] = Byte((-dx / n) * 0.5 + 0.5), p[1] = Byte((-dy / n) * 0.5 + 0.5), p[2] = Byte((1 / n) * 0.5 + 0.5);
        }
    return px;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvo-texture-maker OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Write(dir + "/tolvo_leaf.png", 4, Leaf()) && Write(dir + "/tolvo_bark.png", 3, Bark()) &&
                    Write(dir + "/tolvo_bark_normal.png", 3, BarkNormals());
    return ok ? 0 : 1;
}
