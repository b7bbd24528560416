// Drawing only: the library's maths is allowed here.
float sky(float a) { return std::cos(a); }
