// Every include of the application module points down the layers that the
// build links: the linker refuses an upward call, this refuses an upward
// include whose use is all inline. Inside core, app and ui the same holds for
// rooms: each layer's salas.txt lists its folders from the bottom.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Camada {
  std::string alvo;
  int nivel = 0;
};
using Mapa = std::map<std::string, Camada>; // folder -> layer

// "pasta=alvo=nivel,..." as the build writes it.
Mapa lerMapa(const std::string& texto) {
  Mapa mapa;
  std::stringstream entrada(texto);
  std::string item;
  while (std::getline(entrada, item, ',')) {
    const auto a = item.find('='), b = item.rfind('=');
    if (a == std::string::npos || a == b) continue;
    mapa[item.substr(0, a)] = {item.substr(a + 1, b - a - 1), std::stoi(item.substr(b + 1))};
  }
  return mapa;
}

// The layer of a path relative to the root: its longest folder in the map.
const Camada* camadaDe(const Mapa& mapa, const std::string& caminho) {
  const Camada* achada = nullptr;
  std::size_t maior = 0;
  for (const auto& [pasta, camada] : mapa) {
    if (caminho.size() > pasta.size() && caminho.compare(0, pasta.size(), pasta) == 0 &&
        caminho[pasta.size()] == '/' && pasta.size() > maior) {
      achada = &camada;
      maior = pasta.size();
    }
  }
  return achada;
}

std::vector<std::string> includesParaCima(const fs::path& raiz, const Mapa& mapa) {
  std::vector<std::string> faltas;
  for (const auto& [pasta, _] : mapa) {
    if (!fs::is_directory(raiz / pasta)) continue;
    for (const auto& e : fs::recursive_directory_iterator(raiz / pasta)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
      const std::string rel = fs::relative(e.path(), raiz).generic_string();
      const Camada* daqui = camadaDe(mapa, rel);
      if (!daqui) continue;
      std::ifstream arquivo(e.path());
      std::string linha;
      const std::string marca = "#include \"";
      while (std::getline(arquivo, linha)) {
        if (linha.compare(0, marca.size(), marca) != 0) continue;
        const std::string incluido = linha.substr(marca.size(), linha.find('"', marca.size()) - marca.size());
        const Camada* dele = camadaDe(mapa, incluido);
        if (!dele) continue;
        if (dele->nivel > daqui->nivel || (dele->nivel == daqui->nivel && dele->alvo != daqui->alvo))
          faltas.push_back(rel + " (" + daqui->alvo + ") -> " + incluido + " (" + dele->alvo + ")");
      }
    }
  }
  return faltas;
}

// A layer's rooms from its salas.txt: a line is a level, from the bottom;
// rooms on one line are siblings and include neither each other. A room is a
// folder under the layer, or a folder nested deeper (the longest one holds).
struct Salas {
  std::map<std::string, int> nivel; // "core/terminal" -> 1
  std::vector<std::string> erros;
};

Salas lerSalas(const std::string& camada, std::istream& entrada) {
  Salas salas;
  std::string linha;
  int nivel = 0;
  while (std::getline(entrada, linha)) {
    if (const auto c = linha.find('#'); c != std::string::npos) linha.erase(c);
    std::stringstream palavras(linha);
    std::string sala;
    bool alguma = false;
    while (palavras >> sala) {
      if (!salas.nivel.emplace(camada + "/" + sala, nivel).second) salas.erros.push_back("repetida: " + sala);
      alguma = true;
    }
    if (alguma) ++nivel;
  }
  return salas;
}

// The room of a path: the longest listed folder holding it.
std::optional<std::pair<std::string, int>> salaDe(const Salas& salas, const std::string& caminho) {
  std::optional<std::pair<std::string, int>> achada;
  for (const auto& [pasta, nivel] : salas.nivel) {
    if (caminho.size() > pasta.size() && caminho.compare(0, pasta.size(), pasta) == 0 &&
        caminho[pasta.size()] == '/' && (!achada || pasta.size() > achada->first.size()))
      achada = std::make_pair(pasta, nivel);
  }
  return achada;
}

// Includes inside `camada` that point to a room at its own level or above,
// and source files that sit in no listed room.
std::vector<std::string> includesContraAsSalas(const fs::path& raiz, const std::string& camada, const Salas& salas) {
  std::vector<std::string> faltas = salas.erros;
  if (!fs::is_directory(raiz / camada)) return faltas;
  for (const auto& e : fs::recursive_directory_iterator(raiz / camada)) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    const std::string rel = fs::relative(e.path(), raiz).generic_string();
    const auto daqui = salaDe(salas, rel);
    if (!daqui) {
      faltas.push_back(rel + " fora das salas");
      continue;
    }
    std::ifstream arquivo(e.path());
    std::string linha;
    const std::string marca = "#include \"";
    while (std::getline(arquivo, linha)) {
      if (linha.compare(0, marca.size(), marca) != 0) continue;
      const std::string incluido = linha.substr(marca.size(), linha.find('"', marca.size()) - marca.size());
      if (incluido.compare(0, camada.size() + 1, camada + "/") != 0) continue;
      const auto dele = salaDe(salas, incluido);
      if (!dele || dele->first == daqui->first) continue;
      if (dele->second >= daqui->second) faltas.push_back(rel + " (" + daqui->first + ") -> " + incluido);
    }
  }
  return faltas;
}

void escrever(const fs::path& caminho, const std::string& texto) {
  fs::create_directories(caminho.parent_path());
  std::ofstream(caminho) << texto;
}

TEST(Camadas, AcusaSoOQueApontaParaCimaOuParaOLado) {
  const fs::path raiz = fs::temp_directory_path() / ("camadas-" + std::to_string(::getpid()));
  escrever(raiz / "baixo/a.hpp", "#pragma once\n");
  escrever(raiz / "meio/b.cpp", "#include \"baixo/a.hpp\"\n#include <vector>\n#include \"cima/c.hpp\"\n");
  escrever(raiz / "irma/d.cpp", "#include \"meio/b.hpp\"\n");
  escrever(raiz / "cima/c.hpp", "#include \"meio/b.hpp\"\n#include \"fora/e.hpp\"\n");
  const Mapa mapa = lerMapa("baixo=l_baixo=0,meio=l_meio=1,irma=l_irma=1,cima=l_cima=2");
  auto faltas = includesParaCima(raiz, mapa);
  fs::remove_all(raiz);
  std::sort(faltas.begin(), faltas.end());
  EXPECT_EQ(faltas, (std::vector<std::string>{"irma/d.cpp (l_irma) -> meio/b.hpp (l_meio)",
                                              "meio/b.cpp (l_meio) -> cima/c.hpp (l_cima)"}));
}

TEST(Salas, AcusaOQueApontaParaCimaParaOLadoOuFicaForaDasSalas) {
  const fs::path raiz = fs::temp_directory_path() / ("salas-" + std::to_string(::getpid()));
  escrever(raiz / "core/projetos/p.hpp", "#pragma once\n#include \"data/x.hpp\"\n");
  escrever(raiz / "core/terminal/t.cpp", "#include \"core/projetos/p.hpp\"\n#include \"core/executor/e.hpp\"\n");
  escrever(raiz / "core/checkpoints/c.cpp", "#include \"core/terminal/t.hpp\"\n#include \"core/checkpoints/c.hpp\"\n");
  escrever(raiz / "core/executor/e.cpp", "#include \"core/terminal/t.hpp\"\n#include \"core/executor/git/g.hpp\"\n");
  escrever(raiz / "core/executor/git/g.cpp", "#include \"core/executor/e.hpp\"\n#include \"core/projetos/p.hpp\"\n");
  escrever(raiz / "core/solta/s.cpp", "\n");
  std::stringstream texto("# bottom first\nprojetos\nterminal checkpoints\nexecutor  # the executor\n\nexecutor/git\n");
  const Salas salas = lerSalas("core", texto);
  auto faltas = includesContraAsSalas(raiz, "core", salas);
  fs::remove_all(raiz);
  std::sort(faltas.begin(), faltas.end());
  EXPECT_EQ(faltas, (std::vector<std::string>{
                        "core/checkpoints/c.cpp (core/checkpoints) -> core/terminal/t.hpp",
                        "core/executor/e.cpp (core/executor) -> core/executor/git/g.hpp",
                        "core/solta/s.cpp fora das salas",
                        "core/terminal/t.cpp (core/terminal) -> core/executor/e.hpp",
                    }));
}

TEST(Salas, CadaSalaDoCoreDoAppEDaUiIncluiSoAsDeBaixo) {
  for (const std::string camada : {"core", "app", "ui"}) {
    std::ifstream arquivo(fs::path(ZEREZI_RAIZ) / camada / "salas.txt");
    if (!arquivo) {
      ADD_FAILURE() << "sem " << camada << "/salas.txt";
      continue;
    }
    const Salas salas = lerSalas(camada, arquivo);
    std::string relatorio;
    for (const auto& f : includesContraAsSalas(ZEREZI_RAIZ, camada, salas)) relatorio += f + "\n";
    EXPECT_TRUE(relatorio.empty()) << relatorio;
  }
}

// Core's services are handed the settings when they are made; none reaches
// for the process's store, which a test may have replaced or freed.
TEST(Salas, NadaNoCoreLeAsPreferenciasPeloStoreDoProcesso) {
  std::string relatorio;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(ZEREZI_RAIZ) / "core")) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    std::ifstream arquivo(e.path());
    std::string linha;
    for (int n = 1; std::getline(arquivo, linha); ++n)
      if (linha.find("Store::instance()") != std::string::npos)
        relatorio += fs::relative(e.path(), ZEREZI_RAIZ).generic_string() + ":" + std::to_string(n) + "\n";
  }
  EXPECT_TRUE(relatorio.empty()) << relatorio;
}

TEST(Camadas, NenhumIncludeDoModuloApontaParaCima) {
  const Mapa mapa = lerMapa(ZEREZI_CAMADAS);
  ASSERT_TRUE(mapa.count("data") && mapa.count("ui") && mapa.count("inicio")) << ZEREZI_CAMADAS;
  std::string relatorio;
  for (const auto& f : includesParaCima(ZEREZI_RAIZ, mapa)) relatorio += f + "\n";
  EXPECT_TRUE(relatorio.empty()) << relatorio;
}

} // namespace
