// Files waiting to go out: whole, in Base64, at most six of at most 4 MiB,
// and nothing added for a page, access or account that is no longer there.
#include <glib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "tests/equipe/sala_estado/apoio_sala_estado.hpp"
#include "textos/idioma.hpp"

namespace teste_espera_dos_anexos {

using namespace teste_sala_estado;

class AnexosEmEspera : public BaseDaSala {
protected:
  void SetUp() override {
    BaseDaSala::SetUp();
    gchar* p = g_dir_make_tmp("anexos-em-espera-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
  }
  void TearDown() override {
    std::string apagar = "rm -rf '" + pasta + "'";
    (void)!system(apagar.c_str());
    BaseDaSala::TearDown();
  }

  std::string arquivo(const std::string& nome, std::size_t tamanho, char byte = 'x') {
    const std::string c = pasta + "/" + nome;
    std::ofstream(c, std::ios::binary) << std::string(tamanho, byte);
    return c;
  }

  void adicionar(const std::string& caminho, std::function<bool()> aindaValido = {}) {
    base::rodar(pagina->_adicionarArquivo(caminho, std::move(aindaValido)));
  }

  static std::string decodificado(const json& anexo) {
    gsize n = 0;
    guchar* b = g_base64_decode(anexo.value("base64", "").c_str(), &n);
    std::string r(reinterpret_cast<char*>(b), n);
    g_free(b);
    return r;
  }

  std::string pasta;
};

TEST_F(AnexosEmEspera, QuatroMiBEntramEUmByteAMaisNao) {
  abrirPagina(false);
  adicionar(arquivo("exato.bin", zerezi::kMaiorAnexoDaSala, 'a'));
  ASSERT_EQ(pagina->_anexos.size(), 1u);
  const json& a = pagina->_anexos[0];
  EXPECT_EQ(a.value("nome", ""), "exato.bin");
  EXPECT_EQ(a.value("tipo", ""), "application/octet-stream");
  EXPECT_EQ(a.value("base64", "").find('\n'), std::string::npos);
  EXPECT_EQ(decodificado(a), std::string(zerezi::kMaiorAnexoDaSala, 'a'));
  EXPECT_TRUE(avisos.empty());

  adicionar(arquivo("grande.bin", zerezi::kMaiorAnexoDaSala + 1));
  EXPECT_EQ(pagina->_anexos.size(), 1u);
  EXPECT_EQ(avisos, std::vector<std::string>{zerezi::t("Anexo grande demais (até 4 MB).")});
}

TEST_F(AnexosEmEspera, OSetimoERecusadoMesmoQuandoTodosLeemAoMesmoTempo) {
  abrirPagina(false);
  // Seven started together: each checks the count again after its read.
  base::EscopoDeTarefas escopo;
  for (int i = 0; i < 7; ++i)
    escopo.disparar(pagina->_adicionarArquivo(arquivo("f" + std::to_string(i) + ".png", 1000)), "adicionar");
  ASSERT_TRUE(teste::esperarAte([&] { return pagina->_anexos.size() == 6 && avisos.size() == 1; }));
  teste::esvaziar();
  EXPECT_EQ(pagina->_anexos.size(), 6u);
  EXPECT_EQ(avisos, std::vector<std::string>{zerezi::t("Máximo de 6 anexos em espera.")});
  EXPECT_EQ(pagina->_anexos[0].value("tipo", ""), "image/png");

  adicionar(arquivo("mais.txt", 10));
  EXPECT_EQ(pagina->_anexos.size(), 6u);
  EXPECT_EQ(avisos.size(), 2u);
}

TEST_F(AnexosEmEspera, UmArquivoQueNaoSeLeDizIssoENadaEntra) {
  abrirPagina(false);
  adicionar(pasta + "/nao-existe.pdf");
  adicionar(pasta); // a folder is no file to send
  EXPECT_TRUE(pagina->_anexos.empty());
  EXPECT_EQ(avisos, (std::vector<std::string>{zerezi::t("Não consegui ler este arquivo."),
                                              zerezi::t("Não consegui ler este arquivo.")}));
}

TEST_F(AnexosEmEspera, NadaEntraQuandoAChamadaAPaginaOuAContaJaNaoValem) {
  abrirPagina(false);
  const std::string f = arquivo("a.txt", 10);
  adicionar(f, [] { return false; });
  // The caller's check turns false while the file is read.
  bool vale = true;
  base::EscopoDeTarefas escopo;
  escopo.disparar(pagina->_adicionarArquivo(f, [&vale] { return vale; }), "adicionar");
  vale = false;
  teste::esvaziar();
  pagina->_semAcesso = true;
  adicionar(f);
  pagina->_semAcesso = false;
  escopo.disparar(pagina->_adicionarArquivo(f), "adicionar");
  ++geracao; // another account signed in meanwhile
  teste::esvaziar();
  EXPECT_TRUE(pagina->_anexos.empty());
  EXPECT_TRUE(avisos.empty());
}

} // namespace teste_espera_dos_anexos
