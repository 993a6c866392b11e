#include "dazudirs/catalogo.hpp"

#include <filesystem>
#include <optional>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../../comum/arquivos.hpp"
#include "../../comum/laco.hpp"
#include "dazudirs/registros.hpp"

namespace fs = std::filesystem;
using zerezi::CatalogoDasDazudirs;

namespace teste_do_catalogo {

struct PastaDoCatalogo {
  fs::path caminho;
  PastaDoCatalogo() {
    std::string modelo = (std::filesystem::temp_directory_path() / "catalogo-XXXXXX").string();
    caminho = g_mkdtemp(modelo.data());
  }
  ~PastaDoCatalogo() { fs::remove_all(caminho); }
  std::string arquivo(const std::string& texto) const {
    auto c = (caminho / "catalogo.json").string();
    teste::escreverArquivo(c, texto);
    return c;
  }
};

struct CargaVista {
  bool acabou = false;
  CatalogoDasDazudirs::Objeto objeto;
  std::string erro;
};

base::Tarefa<void> pedir(CatalogoDasDazudirs& c, CargaVista& r) {
  try {
    r.objeto = co_await c.carga();
  } catch (const std::exception& e) {
    r.erro = e.what();
  }
  r.acabou = true;
}

// Starts every caller before the first load can finish.
std::vector<CargaVista> pedirJuntos(CatalogoDasDazudirs& c, int quantos) {
  std::vector<CargaVista> r(quantos);
  for (auto& x : r) base::disparar(pedir(c, x), "teste do catálogo");
  EXPECT_TRUE(teste::esperarAte([&] {
    for (auto& x : r)
      if (!x.acabou) return false;
    return true;
  }));
  return r;
}

zerezi::Dazudir dazudir(const std::string& nome, std::vector<std::pair<std::string, bool>> objetivos,
                        const std::string& mascote = "bit") {
  zerezi::Dazudir d;
  d.id = "d1";
  d.nome = nome;
  d.aparencia.id = mascote;
  int i = 0;
  for (auto& [texto, feito] : objetivos) d.objetivos.push_back({"o" + std::to_string(++i), texto, feito});
  return d;
}

const std::string kInicioDaInstrucao = ", uma Dazudir, companheira pessoal. Personalidade: ";
const std::string kMeioDaInstrucao =
    " Quando precisar de uma decisão, pergunte de forma curta. Rotinas no PC só nas pastas liberadas. "
    "Objetivos abertos:\n";

} // namespace teste_do_catalogo
using namespace teste_do_catalogo;

TEST(CatalogoDasDazudirs, DuasChamadasAoMesmoTempoLeemOArquivoUmaVez) {
  PastaDoCatalogo p;
  CatalogoDasDazudirs c(p.arquivo(R"({"mascotes":[{"id":"bit","personalidade":"P"}]})"));
  EXPECT_EQ(c.objeto(), nullptr);
  auto r = pedirJuntos(c, 2);
  ASSERT_TRUE(r[0].objeto && r[1].objeto) << r[0].erro << r[1].erro;
  EXPECT_EQ(r[0].objeto.get(), r[1].objeto.get());
  EXPECT_EQ(c.objeto(), r[0].objeto.get());

  // A later caller gets the kept object, not what the file now says.
  p.arquivo(R"({"mascotes":[]})");
  auto depois = pedirJuntos(c, 1);
  EXPECT_EQ(depois[0].objeto.get(), r[0].objeto.get());
  EXPECT_EQ((*depois[0].objeto)["mascotes"][0]["personalidade"], "P");
}

TEST(CatalogoDasDazudirs, FalhaDaCargaValeParaTodosEParaSempre) {
  struct Caso {
    const char* nome;
    std::optional<std::string> texto; // nullopt: no file
  };
  const Caso casos[] = {
      {"sem arquivo", std::nullopt},
      {"lista em vez de objeto", R"([{"id":"bit"}])"},
      {"texto que não é JSON", "{mascotes:"},
  };
  for (const auto& caso : casos) {
    PastaDoCatalogo p;
    std::string caminho = caso.texto ? p.arquivo(*caso.texto) : (p.caminho / "catalogo.json").string();
    CatalogoDasDazudirs c(caminho);
    auto r = pedirJuntos(c, 2);
    for (auto& x : r) {
      EXPECT_FALSE(x.objeto) << caso.nome;
      EXPECT_FALSE(x.erro.empty()) << caso.nome;
    }
    // Mending the file does not bring it back for this process.
    p.arquivo(R"({"mascotes":[]})");
    auto depois = pedirJuntos(c, 1);
    EXPECT_FALSE(depois[0].objeto) << caso.nome;
    EXPECT_EQ(c.objeto(), nullptr) << caso.nome;
  }
}

TEST(InstrucaoDaDazudir, TextoPelaPersonalidadeEPelosObjetivosAbertos) {
  const auto catalogo = nlohmann::json::parse(R"({"mascotes":[
      {"id":"bit","personalidade":"Curiosa."},
      {"id":"bit","personalidade":"Segunda, nunca lida."},
      {"id":"sem-texto"},
      {"id":"vazia","personalidade":""}]})");
  struct Caso {
    const char* nome;
    zerezi::Dazudir d;
    const nlohmann::json* catalogo;
    std::string esperado;
  };
  const Caso casos[] = {
      {"abertos e feito", dazudir("Lia", {{"A", false}, {"C", true}, {"B", false}}), &catalogo,
       "Você é Lia" + kInicioDaInstrucao + "Curiosa." + kMeioDaInstrucao + "- A\n- B"},
      {"nenhum aberto", dazudir("Lia", {{"C", true}}), &catalogo,
       "Você é Lia" + kInicioDaInstrucao + "Curiosa." + kMeioDaInstrucao},
      {"mascote fora do catálogo", dazudir("Rui", {{"A", false}}, "outro"), &catalogo,
       "Você é Rui" + kInicioDaInstrucao + "Amigável, cuidadosa e prática." + kMeioDaInstrucao + "- A"},
      {"mascote sem personalidade", dazudir("Rui", {}, "sem-texto"), &catalogo,
       "Você é Rui" + kInicioDaInstrucao + "Amigável, cuidadosa e prática." + kMeioDaInstrucao},
      {"personalidade vazia", dazudir("Rui", {}, "vazia"), &catalogo,
       "Você é Rui" + kInicioDaInstrucao + "Amigável, cuidadosa e prática." + kMeioDaInstrucao},
      {"catálogo ainda não carregado", dazudir("Rui", {}), nullptr,
       "Você é Rui" + kInicioDaInstrucao + "Amigável, cuidadosa e prática." + kMeioDaInstrucao},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::instrucaoDaDazudir(c.d, c.d.aparencia, c.catalogo), c.esperado) << c.nome;
}

TEST(InstrucaoDaDazudir, OTipoDaAparenciaNaoEscolheAPersonalidade) {
  const auto catalogo = nlohmann::json::parse(R"({"mascotes":[{"id":"gota","personalidade":"Calma."}]})");
  zerezi::AparenciaDaDazudir a;
  a.tipo = "personagem";
  a.id = "gota";
  EXPECT_EQ(zerezi::_personalidade(a, &catalogo), "Calma.");
}
