// Every include of the application module points down the layers that the
// build links: the linker refuses an upward call, this refuses an upward
// include whose use is all inline.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

TEST(Camadas, NenhumIncludeDoModuloApontaParaCima) {
  const Mapa mapa = lerMapa(ZEREZI_CAMADAS);
  ASSERT_TRUE(mapa.count("data") && mapa.count("ui") && mapa.count("inicio")) << ZEREZI_CAMADAS;
  std::string relatorio;
  for (const auto& f : includesParaCima(ZEREZI_RAIZ, mapa)) relatorio += f + "\n";
  EXPECT_TRUE(relatorio.empty()) << relatorio;
}

} // namespace
