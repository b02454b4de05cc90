float4 bones[-nan];
float a[1e300];
technique t { pass { AlphaRef = 1e300; StencilEnable = true; fragment { void main() {} } } }
