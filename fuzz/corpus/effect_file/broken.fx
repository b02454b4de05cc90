float A = 1.0;
float B = ;
technique t { pass { Zenable = maybe; fragment { void main() {
