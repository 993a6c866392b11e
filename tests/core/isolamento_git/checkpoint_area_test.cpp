// The promotion guard over a real vault: every file the promotion touches
// gets its before and after state, and what cannot be protected is refused.
#include <gtest/gtest.h>

#include "core/checkpoints/checkpoints.hpp"
#include "core/isolamento_git/checkpoint_area.hpp"
#include "tests/core/isolamento_git/apoio_das_areas.hpp"

namespace {

using namespace teste_areas;
using zerezi::CheckpointDoTurno;
using zerezi::MudancaNaAreaIsolada;

class GuardaDaPromocao : public AreasTeste {
protected:
  void SetUp() override {
    AreasTeste::SetUp();
    cofre = std::make_unique<zerezi::Checkpoints>((base / "cofre").string());
    area = std::make_shared<zerezi::AreaIsoladaCopia>();
    area->caminho = (base / "area").string();
    area->raizReal = projeto.string();
    fs::create_directories(area->caminho);
  }

  CheckpointDoTurno proteger(std::vector<MudancaNaAreaIsolada> mudancas, std::optional<CheckpointDoTurno> turno = {},
                             std::function<void()> validar = {}) {
    return base::rodar(zerezi::protegerPromocaoDaArea(area, std::move(turno), std::move(mudancas), registro, "turno-1",
                                                     std::move(validar), cofre.get()));
  }
  std::string recusa(std::vector<MudancaNaAreaIsolada> mudancas) {
    try {
      proteger(std::move(mudancas));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  const zerezi::ArquivoDoCheckpoint* entrada(const CheckpointDoTurno& cp, const std::string& rel) {
    for (const auto& a : cp.arquivos)
      if (a.caminho == (projeto / rel).string()) return &a;
    return nullptr;
  }

  std::unique_ptr<zerezi::Checkpoints> cofre;
  std::shared_ptr<zerezi::AreaIsoladaCopia> area;
};

TEST_F(GuardaDaPromocao, CadaArquivoTocadoGanhaAntesEDepois) {
  escrever(projeto / "a.txt", "alfa\n");
  escrever(projeto / "b.txt", "beta\n");
  escrever(fs::path(area->caminho) / "a.txt", "ALFA\n");
  escrever(fs::path(area->caminho) / "n.txt", "novo\n");
  ::chmod((fs::path(area->caminho) / "a.txt").c_str(), 0600);
  const auto cp = proteger({{"M", "a.txt"}, {"A", "n.txt"}, {"D", "b.txt"}});
  EXPECT_EQ(cp.id, "turno-1");
  ASSERT_EQ(cp.arquivos.size(), 3u);
  const auto* a = entrada(cp, "a.txt");
  const auto* n = entrada(cp, "n.txt");
  const auto* b = entrada(cp, "b.txt");
  ASSERT_TRUE(a && n && b);
  EXPECT_TRUE(a->existia);
  EXPECT_EQ(a->modoDepoisPosix, 0600);
  EXPECT_FALSE(n->existia) << "created by the promotion";
  EXPECT_EQ(b->hashDepois, "-") << "deleted by the promotion";
  EXPECT_NE(a->hashAntes, a->hashDepois);
  EXPECT_TRUE(cp.podeDesfazer());
}

TEST_F(GuardaDaPromocao, UmaEntradaJaCobertaGuardaSeuPrimeiroAntes) {
  escrever(projeto / "a.txt", "alfa\n");
  escrever(fs::path(area->caminho) / "a.txt", "final\n");
  CheckpointDoTurno cp;
  cp.id = "turno-1";
  zerezi::ArquivoDoCheckpoint coberta;
  coberta.caminho = area->caminho + "/a.txt";
  coberta.existia = true;
  coberta.hashAntes = "primeiro";
  coberta.hashDepois = "meio";
  cp.arquivos.push_back(coberta);
  const auto r = proteger({{"M", "a.txt"}}, cp);
  ASSERT_EQ(r.arquivos.size(), 1u);
  EXPECT_EQ(r.arquivos[0].hashAntes, "primeiro");
  EXPECT_NE(r.arquivos[0].hashDepois, "meio") << "the after state comes from the area now";
  EXPECT_FALSE(r.arquivos[0].modoAntesPosix);
  EXPECT_FALSE(r.arquivos[0].modoDepoisPosix) << "an entry without modes keeps none";
}

TEST_F(GuardaDaPromocao, RecusaOQueNaoPodeProteger) {
  escrever(projeto / "ok.txt", "x\n");
  escrever(fs::path(area->caminho) / "ok.txt", "y\n");
  fs::create_directories(projeto / "dentro");
  fs::create_directory_symlink(projeto / "dentro", projeto / "atalho");
  escrever(fs::path(area->caminho) / "grande.bin", std::string(8388609, 'g'));
  escrever(fs::path(area->caminho) / "limite.bin", std::string(8388608, 'g'));
  std::vector<MudancaNaAreaIsolada> cem, centoEUm;
  for (int i = 0; i < 101; ++i) centoEUm.push_back({"M", "ok.txt"});
  cem.assign(centoEUm.begin(), centoEUm.begin() + 100);

  struct Caso {
    const char* nome;
    std::vector<MudancaNaAreaIsolada> mudancas;
    const char* codigo; // empty: protected
  };
  const std::vector<Caso> casos = {
      {"cem mudanças", cem, ""},
      {"cento e uma", centoEUm, "checkpoint_area_limit"},
      {"duas barras", {{"M", "a//b.txt"}}, "checkpoint_path_outside_project"},
      {"segmento ponto", {{"M", "./ok.txt"}}, "checkpoint_path_outside_project"},
      {"subida", {{"M", "../fora.txt"}}, "checkpoint_path_outside_project"},
      {"absoluto", {{"M", "/etc/passwd"}}, "checkpoint_path_outside_project"},
      {"link no caminho, mesmo para dentro", {{"M", "atalho/x.txt"}}, "checkpoint_symlink"},
      {"um byte além de 8 MiB", {{"A", "grande.bin"}}, "checkpoint_file_limit"},
      {"exatamente 8 MiB", {{"A", "limite.bin"}}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(recusa(c.mudancas), c.codigo);
  }
  zerezi::Projeto remoto = registro;
  remoto.onde = zerezi::OndeMora::rede;
  registro = remoto;
  EXPECT_EQ(recusa({{"M", "ok.txt"}}), "checkpoint_area_limit");
}

TEST_F(GuardaDaPromocao, AValidacaoParaNoPassoSeguinte) {
  escrever(projeto / "a.txt", "alfa\n");
  escrever(fs::path(area->caminho) / "a.txt", "ALFA\n");
  int chamadas = 0;
  try {
    proteger({{"M", "a.txt"}}, {}, [&] {
      if (++chamadas > 2) throw std::runtime_error("checkpoint_identity_changed");
    });
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "checkpoint_identity_changed");
  }
}

} // namespace
