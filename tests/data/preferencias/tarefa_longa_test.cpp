#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "data/preferencias/tarefa_longa.hpp"

namespace {

using zerezi::HardwareTarefaLonga;
using zerezi::LimitesTarefaLonga;
using zerezi::PerfilTarefaLonga;

TEST(LimitesTarefaLonga, EachProfileOnTheHardwareAtItsEdges) {
  struct Caso {
    HardwareTarefaLonga hw;
    PerfilTarefaLonga perfil;
    LimitesTarefaLonga esperado;
  };
  const Caso casos[] = {
      {{2, 4096, false}, PerfilTarefaLonga::recomendado, {1, 1, 16, 1024, 50, 5120, 10}},
      {{2, 4096, false}, PerfilTarefaLonga::foco, {1, 1, 8, 512, 25, 5120, 19}},
      {{2, 4096, false}, PerfilTarefaLonga::maximo, {1, 1, 32, 2457, 80, 5120, 10}},
      {{8, 16384, true}, PerfilTarefaLonga::recomendado, {2, 2, 16, 2048, 25, 5120, 10}},
      {{8, 16384, true}, PerfilTarefaLonga::maximo, {2, 2, 32, 4915, 40, 5120, 10}},
      {{16, 65536, true}, PerfilTarefaLonga::recomendado, {2, 2, 16, 8192, 25, 10240, 10}},
      {{16, 65536, true}, PerfilTarefaLonga::foco, {1, 1, 8, 8192, 25, 10240, 19}},
      {{16, 65536, true}, PerfilTarefaLonga::maximo, {4, 4, 32, 9830, 20, 10240, 10}},
      // Clamped to one processor and 512 MiB.
      {{0, 300, true}, PerfilTarefaLonga::recomendado, {1, 1, 16, 128, 50, 5120, 10}},
      {{0, 300, true}, PerfilTarefaLonga::foco, {1, 1, 8, 64, 25, 5120, 19}},
      // One MiB short of the second task, and one processor short.
      {{8, 16383, true}, PerfilTarefaLonga::recomendado, {1, 1, 16, 4095, 50, 5120, 10}},
      {{7, 65536, true}, PerfilTarefaLonga::recomendado, {1, 1, 16, 16384, 50, 10240, 10}},
      // Memory bounds the maximum profile's tasks, never the processors alone.
      {{64, 8192, true}, PerfilTarefaLonga::maximo, {2, 2, 32, 2457, 40, 5120, 10}},
      {{64, 1048576, true}, PerfilTarefaLonga::maximo, {4, 4, 32, 65536, 20, 10240, 10}},
      {{16, 32768, true}, PerfilTarefaLonga::recomendado, {2, 2, 16, 4096, 25, 10240, 10}},
      {{16, 32768, true}, PerfilTarefaLonga::maximo, {4, 4, 32, 4915, 20, 10240, 10}},
      {{8, 8192, true}, PerfilTarefaLonga::foco, {1, 1, 8, 1024, 25, 5120, 19}},
      {{0, 100, true}, PerfilTarefaLonga::maximo, {1, 1, 32, 307, 80, 5120, 10}},
      // The custom profile's own values live in the store; computed, it reads as recommended.
      {{16, 65536, true}, PerfilTarefaLonga::personalizado, {2, 2, 16, 8192, 25, 10240, 10}},
  };
  for (const auto& c : casos) {
    const auto l = LimitesTarefaLonga::calcular(c.hw, c.perfil);
    EXPECT_EQ(l, c.esperado) << c.hw.nucleos << " " << c.hw.memoriaMb << " " << zerezi::nomeDoPerfil(c.perfil);
    EXPECT_LE(l.cpuPercentual, 80);
  }
}

TEST(LimitesTarefaLonga, TheTaskRecordFormKeepsItsKeysAndOnlyReadsWholeValidLimits) {
  const LimitesTarefaLonga l{2, 3, 16, 2048, 100, std::int64_t{1} << 40, 20};
  const auto j = l.toJson();
  EXPECT_EQ(j.dump(), R"({"simultaneas":2,"processosLocais":3,"processosPorTarefa":16,"memoriaMb":2048,)"
                      R"("cpuPercentual":100,"reservaDiscoMb":1099511627776,"nice":20})");
  EXPECT_EQ(LimitesTarefaLonga::deJson(nlohmann::json::parse(j.dump())), l);

  const auto com = [&](const char* chave, nlohmann::json valor) {
    auto v = nlohmann::json::parse(j.dump());
    if (valor.is_discarded()) v.erase(chave);
    else v[chave] = valor;
    return LimitesTarefaLonga::deJson(v);
  };
  const nlohmann::json fora(nlohmann::json::value_t::discarded);
  struct Caso {
    const char* chave;
    nlohmann::json valor;
  } recusados[] = {
      {"nice", 9},           {"nice", 21},          {"nice", fora},         {"nice", "10"},
      {"nice", 10.5},        {"simultaneas", 0},    {"simultaneas", 9},     {"processosPorTarefa", 513},
      {"memoriaMb", 63},     {"memoriaMb", 65537},  {"cpuPercentual", 0},   {"cpuPercentual", 101},
      {"reservaDiscoMb", -1}, {"reservaDiscoMb", (std::uint64_t{1} << 40) + 1},
      {"reservaDiscoMb", std::numeric_limits<std::uint64_t>::max()}, {"processosLocais", nullptr},
  };
  for (const auto& c : recusados) EXPECT_FALSE(com(c.chave, c.valor)) << c.chave << " " << c.valor.dump();
  EXPECT_TRUE(com("nice", 10));
  EXPECT_TRUE(com("reservaDiscoMb", 0));
  EXPECT_FALSE(LimitesTarefaLonga::deJson(nlohmann::json::array({1, 2, 3, 4, 5, 6, 7})));
  EXPECT_FALSE(LimitesTarefaLonga::deJson(nullptr));
}

TEST(PerfilTarefaLonga, OnlyTheFourNamesAreProfiles) {
  for (auto p : {PerfilTarefaLonga::recomendado, PerfilTarefaLonga::foco, PerfilTarefaLonga::maximo,
                 PerfilTarefaLonga::personalizado})
    EXPECT_EQ(zerezi::perfilDeNome(zerezi::nomeDoPerfil(p)), p);
  for (const char* outro : {"", "Foco", "turbo", "recomendado "}) EXPECT_FALSE(zerezi::perfilDeNome(outro)) << outro;
}

TEST(PerfilTarefaLonga, AnOlderInstallIsCustomOnlyWhenAStoredLimitLeftItsOldDefault) {
  using Prefs = std::map<std::string, zerezi::ValorDePreferencia>;
  const Prefs padroes = {{"tarefas_longas_simultaneas", std::int64_t{4}},
                         {"tarefa_longa_processos_locais", std::int64_t{4}},
                         {"tarefa_longa_processos_por_tarefa", std::int64_t{64}},
                         {"tarefa_longa_memoria_por_tarefa_mb", std::int64_t{4096}},
                         {"tarefa_longa_cpu_por_tarefa_percentual", std::int64_t{90}},
                         {"tarefa_longa_reserva_disco_mb", std::int64_t{2048}},
                         {"tema", std::string("escuro")}};
  EXPECT_EQ(zerezi::migrarPerfilTarefaLonga({}), PerfilTarefaLonga::recomendado);
  EXPECT_EQ(zerezi::migrarPerfilTarefaLonga(padroes), PerfilTarefaLonga::recomendado);
  for (const auto& [chave, valor] : padroes) {
    if (chave == "tema") continue;
    Prefs um = padroes;
    um[chave] = std::get<std::int64_t>(valor) + 1;
    EXPECT_EQ(zerezi::migrarPerfilTarefaLonga(um), PerfilTarefaLonga::personalizado) << chave;
  }
}

TEST(HardwareTarefaLonga, TheTotalMemoryLineOrTheReserve) {
  const std::filesystem::path pasta = std::filesystem::path(g_get_tmp_dir()) / ("meminfo-" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);
  struct Caso {
    const char* texto;
    std::optional<std::int64_t> mib; // none: the reserve
  } casos[] = {
      {"MemTotal:       16318412 kB\nMemFree:  100 kB\n", 15935},
      {"MemFree:  100 kB\nMemTotal:\t2048 kB\n", 2},
      {"SwapMemTotal: 99999 kB\n", std::nullopt},
      {"MemTotal: kB\n", std::nullopt},
      {"MemTotal:16318412 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) {
    const auto arquivo = pasta / "meminfo";
    std::ofstream(arquivo) << c.texto;
    const HardwareTarefaLonga hw = zerezi::detectarHardwareTarefaLonga(arquivo.string());
    if (!c.mib) {
      EXPECT_EQ(hw, zerezi::kHardwareDeReserva) << c.texto;
      continue;
    }
    EXPECT_TRUE(hw.medido) << c.texto;
    EXPECT_EQ(hw.memoriaMb, *c.mib);
    EXPECT_EQ(hw.nucleos, static_cast<int>(g_get_num_processors()));
  }
  EXPECT_EQ(zerezi::detectarHardwareTarefaLonga((pasta / "nenhum").string()), zerezi::kHardwareDeReserva);
  std::filesystem::remove_all(pasta);
  const HardwareTarefaLonga real = zerezi::detectarHardwareTarefaLonga();
  EXPECT_TRUE(real.medido);
  EXPECT_GT(real.memoriaMb, 0);
}

} // namespace
