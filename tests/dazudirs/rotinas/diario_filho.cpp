// Appends to one logbook without end, big entries so each write takes a
// while, until it is killed. Arguments: the support folder to use.
#include <glib.h>

#include <string>

#include "base/tarefa.hpp"
#include "dazudirs/diario.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_setenv("XDG_DATA_HOME", argv[1], TRUE);
  const std::string grande(590, 'x');
  return base::rodar([&]() -> base::Tarefa<int> {
    for (int i = 0;; ++i) {
      zerezi::EntradaDoDiarioDeBordo e{.id = "t" + std::to_string(i),
                                       .quando = "2027-01-01T10:00:00.000",
                                       .resumo = grande + std::to_string(i),
                                       .proximo = grande,
                                       .objetivo = "o1"};
      co_await zerezi::DiarioDeBordo::instance().anexar("conta", "dz", std::move(e));
    }
  }());
}
