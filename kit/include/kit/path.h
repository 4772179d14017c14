// Paths for canvas painting: filled shapes built from triangles or outlines, and strokes.
#pragma once

#include <vector>

#include "kit/geometry.h"

namespace kit {

class Path {
public:
    enum class Verb : unsigned char { Move, Line, Close };
    struct Command {
        Verb verb;
        Point point;
    };

    void move_to(Point p) { commands_.push_back({Verb::Move, p}); }
    void line_to(Point p) { commands_.push_back({Verb::Line, p}); }
    void close() { commands_.push_back({Verb::Close, {}}); }
    // Triangles are filled by their union whatever their winding.
    void add_triangle(Point a, Point b, Point c);

    bool empty() const { return commands_.empty(); }
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};

enum class LineCap : unsigned char { Butt, Round, Square };
enum class LineJoin : unsigned char { Miter, Round, Bevel };

struct StrokeStyle {
    float width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    float miter_limit = 4;
    // A path of horizontal and vertical segments is drawn on whole device pixels: its width
    // rounded to them, its edges on their boundaries. Other paths are drawn as they are.
    bool snap_to_pixels = false;
};

}  // namespace kit
