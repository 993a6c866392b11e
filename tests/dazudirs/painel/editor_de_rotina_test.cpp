// The routine editor's form: what it opens with, what it refuses and the
// schedule it saves.
#include "dazudirs/telas/editor_de_rotina.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using zerezi::FormularioDaRotina;
using zerezi::RotinaDaDazudir;

RotinaDaDazudir rotina(nlohmann::ordered_json quando, std::string onde = "nuvem", std::string aparelho = "") {
  RotinaDaDazudir r;
  r.id = "r1";
  r.titulo = "Resumo";
  r.instrucao = "Resuma o dia";
  r.onde = std::move(onde);
  r.aparelho = std::move(aparelho);
  r.quando = zerezi::ValorJson(std::move(quando));
  return r;
}

TEST(FormularioDaRotina, AbreComOsValoresLidosOuOsPadroes) {
  const auto novo = FormularioDaRotina::de(std::nullopt);
  EXPECT_EQ(novo.freq, "diaria");
  EXPECT_EQ(novo.hora, "08:00");
  EXPECT_EQ(novo.onde, "nuvem");
  EXPECT_EQ(novo.minutos, 120);
  EXPECT_EQ(novo.dia, 1);
  EXPECT_TRUE(novo.ativa);

  struct Caso {
    nlohmann::ordered_json quando;
    int minutos;
    int dia;
  };
  const Caso casos[] = {
      {{{"freq", "intervalo"}, {"minutos", 45}}, 45, 1},
      {{{"minutos", 5}}, 15, 1},
      {{{"minutos", 20000}}, 10080, 1},
      {{{"minutos", 90.9}}, 90, 1},
      {{{"minutos", "60"}, {"dia_semana", 13}}, 120, 6},
      {{{"dia_semana", -1}}, 120, 6},
      {{{"dia_semana", 7.5}}, 120, 0},
  };
  for (const auto& c : casos) {
    const auto f = FormularioDaRotina::de(rotina(c.quando));
    EXPECT_EQ(f.minutos, c.minutos) << c.quando.dump();
    EXPECT_EQ(f.dia, c.dia) << c.quando.dump();
  }
}

TEST(FormularioDaRotina, EscolhasDoIntervaloEmOrdemComAAtual) {
  EXPECT_EQ(zerezi::minutosDoIntervalo(120), (std::vector<int>{15, 30, 60, 120, 180, 240, 360, 720}));
  EXPECT_EQ(zerezi::minutosDoIntervalo(45), (std::vector<int>{15, 30, 45, 60, 120, 180, 240, 360, 720}));
  EXPECT_EQ(zerezi::minutosDoIntervalo(10080).back(), 10080);
  EXPECT_EQ(zerezi::rotuloDoIntervalo(120), "A cada 2 h");
  EXPECT_EQ(zerezi::rotuloDoIntervalo(45), "A cada 45 min");
  EXPECT_EQ(zerezi::rotuloDoIntervalo(10080), "A cada 168 h");
}

TEST(FormularioDaRotina, NaNuvemNadaRodaMaisDeUmaVezPorMeiaHora) {
  auto f = FormularioDaRotina::de(rotina({{"freq", "intervalo"}, {"minutos", 15}}, "pc"));
  EXPECT_EQ(f.minutos, 15);
  f.mudarOnde("nuvem");
  EXPECT_EQ(f.minutos, 30);
  f.mudarOnde("pc");
  EXPECT_EQ(f.minutos, 30);
}

TEST(FormularioDaRotina, HoraSoNoFormatoDeDuasCasas) {
  struct Caso {
    const char* hora;
    bool valida;
  };
  for (const Caso& c : {Caso{"00:00", true}, Caso{"23:59", true}, Caso{"08:00", true}, Caso{"8:00", false},
                        Caso{"24:00", false}, Caso{" 08:00", false}, Caso{"08:00 ", false}, Caso{"08:60", false},
                        Caso{"0a:00", false}, Caso{"", false}, Caso{"٠٨:٠٠", false}})
    EXPECT_EQ(zerezi::horaDaRotinaValida(c.hora), c.valida) << c.hora;
}

TEST(FormularioDaRotina, SalvarRecusaTituloOuInstrucaoEmBrancoEHoraInvalida) {
  auto f = FormularioDaRotina::de(std::nullopt);
  f.titulo = "Resumo";
  f.instrucao = "Faça";
  ASSERT_TRUE(f.salvar(std::nullopt, "pc-1", 1).has_value());
  for (auto mudar :
       {+[](FormularioDaRotina& f) { f.titulo = "   "; }, +[](FormularioDaRotina& f) { f.instrucao = "\n\t"; },
        +[](FormularioDaRotina& f) { f.hora = "8:00"; },
        // Hidden for an interval, the hour is still checked.
        +[](FormularioDaRotina& f) {
          f.freq = "intervalo";
          f.hora = "99:99";
        }}) {
    auto g = f;
    mudar(g);
    EXPECT_FALSE(g.salvar(std::nullopt, "pc-1", 1).has_value());
  }
}

TEST(FormularioDaRotina, ORegistroSalvo) {
  struct Caso {
    const char* nome;
    std::optional<RotinaDaDazudir> editada;
    std::function<void(FormularioDaRotina&)> mudar;
    std::string id;
    std::string onde;
    std::string aparelho;
    nlohmann::ordered_json quando;
  };
  const Caso casos[] = {
      {"nova diária guarda o dia com que abriu",
       std::nullopt,
       [](auto&) {},
       "r1700",
       "nuvem",
       "",
       {{"freq", "diaria"}, {"hora", "08:00"}, {"dia_semana", 1}}},
      {"semanal no sábado",
       std::nullopt,
       [](auto& f) {
         f.freq = "semanal";
         f.dia = 6;
         f.hora = "21:30";
       },
       "r1700",
       "nuvem",
       "",
       {{"freq", "semanal"}, {"hora", "21:30"}, {"dia_semana", 6}}},
      {"intervalo leva os minutos",
       std::nullopt,
       [](auto& f) {
         f.freq = "intervalo";
         f.minutos = 45;
       },
       "r1700",
       "nuvem",
       "",
       {{"freq", "intervalo"}, {"minutos", 45}, {"hora", "08:00"}, {"dia_semana", 1}}},
      {"pc de outro computador fica com ele",
       rotina({{"freq", "horaria"}}, "pc", "pc-outro"),
       [](auto&) {},
       "r1",
       "pc",
       "pc-outro",
       {{"freq", "horaria"}, {"hora", "08:00"}, {"dia_semana", 1}}},
      {"da nuvem para o pc ganha este computador",
       rotina({}, "nuvem"),
       [](auto& f) { f.mudarOnde("pc"); },
       "r1",
       "pc",
       "pc-aqui",
       {{"freq", "diaria"}, {"hora", "08:00"}, {"dia_semana", 1}}},
      {"pc sem aparelho ganha este computador",
       rotina({}, "pc"),
       [](auto&) {},
       "r1",
       "pc",
       "pc-aqui",
       {{"freq", "diaria"}, {"hora", "08:00"}, {"dia_semana", 1}}},
      {"do pc para a nuvem perde o aparelho",
       rotina({}, "pc", "pc-outro"),
       [](auto& f) { f.mudarOnde("nuvem"); },
       "r1",
       "nuvem",
       "",
       {{"freq", "diaria"}, {"hora", "08:00"}, {"dia_semana", 1}}},
  };
  for (const auto& c : casos) {
    auto f = FormularioDaRotina::de(c.editada);
    f.titulo = "  Resumo  ";
    f.instrucao = " Resuma o dia\n";
    c.mudar(f);
    const auto r = f.salvar(c.editada, "pc-aqui", 1700);
    ASSERT_TRUE(r.has_value()) << c.nome;
    EXPECT_EQ(r->id, c.id) << c.nome;
    EXPECT_EQ(r->titulo, "Resumo") << c.nome;
    EXPECT_EQ(r->instrucao, "Resuma o dia") << c.nome;
    EXPECT_EQ(r->onde, c.onde) << c.nome;
    EXPECT_EQ(r->aparelho, c.aparelho) << c.nome;
    // Key order is part of the record's written form.
    EXPECT_EQ(r->quando.json().dump(), c.quando.dump()) << c.nome;
    EXPECT_EQ(r->ultima, 0) << c.nome;
    EXPECT_EQ(r->proxima, 0) << c.nome;
  }
}

} // namespace
