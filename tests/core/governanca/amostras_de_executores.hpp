#pragma once
// Outputs saved from runners that are not installed on the test machines,
// as each prints them by default (trimmed to one failing suite).

namespace amostras {

// go test -v ./... : the location comes before the failure line.
inline constexpr const char* kGoVerboso = R"(=== RUN   TestSoma
    soma_test.go:12: Soma(2, 2) = 5; queria 4
--- FAIL: TestSoma (0.00s)
=== RUN   TestSub
--- PASS: TestSub (0.00s)
=== RUN   TestPula
    pula_test.go:8: sem rede
--- SKIP: TestPula (0.00s)
=== RUN   TestDivide
=== RUN   TestDivide/por_zero
    divide_test.go:30: esperava erro
=== RUN   TestDivide/inteira
--- FAIL: TestDivide (0.00s)
    --- FAIL: TestDivide/por_zero (0.00s)
    --- PASS: TestDivide/inteira (0.00s)
FAIL
FAIL	example.com/calc	0.004s
ok  	example.com/calc/util	(cached)
FAIL
)";

// go test ./... : the location follows the failure line.
inline constexpr const char* kGoSimples = "--- FAIL: TestSoma (0.00s)\n"
                                          "    /home/ana/calc/soma_test.go:12: Soma(2, 2) = 5; queria 4\n"
                                          "FAIL\n"
                                          "FAIL\texample.com/calc\t0.003s\n"
                                          "FAIL\n";

inline constexpr const char* kJest = R"( FAIL  src/soma.test.js
  soma
    ✓ soma dois números (2 ms)
    ✕ soma negativos (3 ms)
    ○ skipped soma de texto
    ✎ todo soma de listas

  ● soma › soma negativos

    expect(received).toBe(expected) // Object.is equality

    Expected: -3
    Received: 3

       8 |
       9 |   test('soma negativos', () => {
    > 10 |     expect(soma(-1, -2)).toBe(-3);
         |                          ^
      11 |   });

      at Object.toBe (node_modules/expect/build/index.js:315:13)
      at Object.<anonymous> (/home/ana/calc/src/soma.test.js:10:26)

  ● Console

    console.log
      calculando

      at log (src/soma.js:2:11)

 PASS  src/util.test.js

Test Suites: 1 failed, 1 passed, 2 total
Tests:       1 failed, 1 skipped, 1 todo, 3 passed, 6 total
Snapshots:   0 total
Time:        0.512 s
Ran all test suites.
)";

inline constexpr const char* kVitest = R"(
 ❯ src/soma.test.ts (3 tests | 1 failed | 1 skipped) 5ms
   ✓ soma > soma dois números
   × soma > soma negativos 3ms
     → expected 3 to be -3 // Object.is equality
   ↓ soma > soma de texto

⎯⎯⎯⎯⎯⎯⎯ Failed Tests 1 ⎯⎯⎯⎯⎯⎯⎯

 FAIL  src/soma.test.ts > soma > soma negativos
AssertionError: expected 3 to be -3 // Object.is equality

- Expected
+ Received

- -3
+ 3

 ❯ src/soma.test.ts:10:26
      8|
      9|   test('soma negativos', () => {
     10|     expect(soma(-1, -2)).toBe(-3)
       |                          ^
     11|   })

⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯⎯[1/1]⎯

 Test Files  1 failed (1)
      Tests  1 failed | 1 passed | 1 skipped (3)
   Start at  10:00:00
   Duration  300ms (transform 20ms, setup 0ms, collect 15ms, tests 5ms)
)";

inline constexpr const char* kPhpunit = R"(PHPUnit 9.6.13 by Sebastian Bergmann and contributors.

.F.SE                                                               5 / 5 (100%)

Time: 00:00.012, Memory: 4.00 MB

There was 1 error:

1) Tests\CalculadoraTest::testDivide
DivisionByZeroError: Division by zero

/home/ana/calc/src/Calculadora.php:20
/home/ana/calc/tests/CalculadoraTest.php:25

--

There was 1 failure:

1) Tests\CalculadoraTest::testSoma
Failed asserting that 5 matches expected 4.

/home/ana/calc/vendor/phpunit/phpunit/src/Framework/Constraint/Constraint.php:121
/home/ana/calc/tests/CalculadoraTest.php:14

ERRORS!
Tests: 5, Assertions: 4, Errors: 1, Failures: 1, Skipped: 1.
)";

// dart test (the compact reporter).
inline constexpr const char* kDart = R"(00:00 +0: loading test/soma_test.dart
00:01 +0: test/soma_test.dart: soma dois números
00:01 +1: test/soma_test.dart: soma negativos
00:01 +1 -1: test/soma_test.dart: soma negativos [E]
  Expected: <-3>
    Actual: <3>

  package:matcher                 expect
  test/soma_test.dart 10:5        main.<fn>

00:01 +1 -1: test/soma_test.dart: soma de texto
00:01 +1 ~1 -1: test/soma_test.dart: divide [E]
  IntegerDivisionByZeroException
  dart:core                                   _IntegerImplementation.~/
  package:calc/divide.dart 3:12               divide
  test (file:///home/ana/calc/test/divide_test.dart:7:5)

00:02 +1 ~1 -2: Some tests failed.
)";

} // namespace amostras
