// Received attachments fetched for the gallery and the file menu: with the
// account key, never above 4 MiB, and written only inside this user's own
// folder, where a link left under the copy's name is replaced, not followed.
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "tests/equipe/sala_estado/apoio_sala_estado.hpp"
#include "textos/idioma.hpp"

namespace teste_copias_dos_anexos {

using namespace teste_sala_estado;
namespace fs = std::filesystem;

std::string conteudo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The copies' folder lives in the runtime folder, which every test process
// of the suite would otherwise share while one of them replaces it with a
// link: each process gets a runtime folder of its own before anything reads it.
const bool runtimeProprio = [] {
  gchar* p = g_dir_make_tmp("copias-dos-anexos-XXXXXX", nullptr);
  if (p) g_setenv("XDG_RUNTIME_DIR", p, TRUE);
  g_free(p);
  return true;
}();

class CopiasDosAnexos : public BaseDaSala {
protected:
  void SetUp() override {
    BaseDaSala::SetUp();
    ligarOEstado();
    credencial = base::rodar(zerezi::EquipeApi::credencial());
    ASSERT_TRUE(credencial);
  }

  json anexo(const std::string& bytes, const std::string& nome, const std::string& tipo = "application/pdf") {
    const std::string id = equipes.anexar(sala, bytes, tipo);
    return {{"id", id}, {"nome", nome}, {"tipo", tipo}, {"tamanho", bytes.size()}};
  }

  std::optional<std::string> materializar(const json& a) {
    return base::rodar(zerezi::materializarAnexoDaEquipe(a, credencial, sala));
  }

  std::string falhaDoMaterializar(const json& a) {
    try {
      materializar(a);
    } catch (...) {
      return zerezi::textoDoErroDaEquipe(std::current_exception());
    }
    return {};
  }

  int buscasDeAnexo() const { return static_cast<int>(pedidosEm("GET", "/sala/" + sala + "/anexo").size()); }

  std::optional<zerezi::EquipeApi::Credencial> credencial;
};

TEST_F(CopiasDosAnexos, ACopiaFicaNaPastaPrivadaComONomeSeguro) {
  const std::string bytes = "%PDF-1.4 relatório";
  const json a = anexo(bytes, "relatório final.pdf");
  const auto caminho = materializar(a);
  ASSERT_TRUE(caminho);
  const std::string pasta = zerezi::pastaDosAnexosDaSala();
  EXPECT_EQ(*caminho, pasta + "/equipe-" + a["id"].get<std::string>() + "-relat_rio_final.pdf");
  EXPECT_EQ(conteudo(*caminho), bytes);
  struct stat st {};
  ASSERT_EQ(lstat(pasta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  ASSERT_EQ(lstat(caminho->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(caminho->starts_with(g_get_tmp_dir() + std::string("/equipe-")));
  const auto busca = pedidosEm("GET", "/sala/" + sala + "/anexo");
  ASSERT_EQ(busca.size(), 1u);
  EXPECT_EQ(busca[0].cabecalho("Authorization").value_or(""), "Bearer chave-1");

  // The gallery item loads the same copy.
  const auto midia = zerezi::midiaDoAnexoDaEquipe(a, credencial, sala);
  EXPECT_EQ(midia.id, a["id"].get<std::string>());
  EXPECT_EQ(midia.nome, "relatório final.pdf");
  EXPECT_EQ(midia.mime, "application/pdf");
  EXPECT_EQ(base::rodar(midia.arquivo()), caminho);
}

TEST_F(CopiasDosAnexos, QuatroMiBChegamEUmByteAMaisNaoEscreveNada) {
  const json exato = anexo(std::string(zerezi::kMaiorAnexoDaSala, 'q'), "exato.bin", "application/octet-stream");
  const auto caminho = materializar(exato);
  ASSERT_TRUE(caminho);
  EXPECT_EQ(fs::file_size(*caminho), zerezi::kMaiorAnexoDaSala);

  const json grande = anexo(std::string(zerezi::kMaiorAnexoDaSala + 1, 'q'), "grande.bin", "application/octet-stream");
  EXPECT_EQ(falhaDoMaterializar(grande), zerezi::t("Anexo grande demais (até 4 MB)."));
  EXPECT_FALSE(fs::exists(zerezi::pastaDosAnexosDaSala() + "/equipe-" + grande["id"].get<std::string>() + "-grande.bin"));
}

TEST_F(CopiasDosAnexos, UmLinkPlantadoNaPastaNaoESeguido) {
  const std::string alvo = zerezi::pastaDosAnexosDaSala() + "/../alvo-do-link-" + std::to_string(getpid());
  std::ofstream(alvo) << "intocado";
  const json a = anexo("conteúdo novo", "nota.txt", "text/plain");
  const std::string nome = zerezi::pastaDosAnexosDaSala() + "/equipe-" + a["id"].get<std::string>() + "-nota.txt";
  fs::remove(nome);
  fs::create_symlink(alvo, nome);

  const auto caminho = materializar(a);
  ASSERT_TRUE(caminho);
  EXPECT_EQ(*caminho, nome);
  EXPECT_EQ(conteudo(alvo), "intocado");
  EXPECT_FALSE(fs::is_symlink(nome));
  EXPECT_EQ(conteudo(nome), "conteúdo novo");
  // Nothing half-written is left beside it.
  for (const auto& e : fs::directory_iterator(zerezi::pastaDosAnexosDaSala()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".parcial-")) << e.path();
  fs::remove(alvo);
}

TEST_F(CopiasDosAnexos, APastaTrocadaPorUmLinkERecusada) {
  const std::string pasta = zerezi::pastaDosAnexosDaSala();
  ASSERT_FALSE(pasta.empty());
  const std::string guardada = pasta + "-guardada";
  fs::remove_all(guardada);
  fs::rename(pasta, guardada);
  const std::string outra = guardada + "-de-outro";
  fs::create_directories(outra);
  fs::create_symlink(outra, pasta);

  EXPECT_EQ(zerezi::pastaDosAnexosDaSala(), "");
  const json a = anexo("x", "x.txt", "text/plain");
  EXPECT_FALSE(falhaDoMaterializar(a).empty());
  EXPECT_TRUE(fs::is_empty(outra));

  fs::remove(pasta);
  fs::rename(guardada, pasta);
  fs::remove_all(outra);
}

TEST_F(CopiasDosAnexos, SemCredencialSemContaOuComIdRuimNadaEBuscado) {
  const json a = anexo("x", "x.txt", "text/plain");
  EXPECT_EQ(base::rodar(zerezi::materializarAnexoDaEquipe(a, std::nullopt, sala)), std::nullopt);
  json ruim = a;
  ruim["id"] = "../" + a["id"].get<std::string>().substr(3);
  EXPECT_EQ(materializar(ruim), std::nullopt);
  ruim["id"] = 42;
  EXPECT_EQ(materializar(ruim), std::nullopt);
  conta.clear();
  EXPECT_EQ(materializar(a), std::nullopt);
  EXPECT_EQ(buscasDeAnexo(), 0);
}

TEST_F(CopiasDosAnexos, OQueOServicoNaoEntregaChegaAQuemPediu) {
  json a = anexo("x", "x.txt", "text/plain");
  a["id"] = std::string(64, 'f'); // no such attachment
  EXPECT_EQ(falhaDoMaterializar(a), zerezi::t("A plataforma não entregou este arquivo."));
}

} // namespace teste_copias_dos_anexos
