// Paths stored in parts can come from the account service or a shared chat:
// only the library and what the person attached here are read for the model.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/estado/familias/contexto_da_conversa.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/contexto/apoio.hpp"

namespace fs = std::filesystem;
using namespace zerezi;

namespace teste {
namespace {

constexpr const char* kSegredo = "SEGREDO-DESTA-MAQUINA";
const std::string kNotaDaImagem =
    "[Anexo deixado de fora: imagem 1 — o arquivo está fora das pastas do aplicativo]";

std::string avisoForaDasPastas(const std::string& nome) {
  return "[Documento anexado: " + nome +
         " — o aplicativo não conseguiu ler este arquivo (o arquivo está fora das pastas do aplicativo). Diga isso a "
         "quem perguntou em vez de adivinhar o conteúdo.]";
}

class PastasTeste : public ContextoTeste {
protected:
  void SetUp() override {
    ContextoTeste::SetUp();
    segredo_ = foraDasPastas("segredo.txt", kSegredo);
    biblioteca_ = zerezi::biblioteca::pastaDasMidias();
  }

  // Every way a stored path can lead out of the library.
  std::vector<std::pair<std::string, std::string>> caminhosParaFora() {
    const std::string ligacao = biblioteca_ + "/imagens/ligacao.jpg";
    fs::create_directories(biblioteca_ + "/imagens");
    fs::create_symlink(segredo_, ligacao);
    const std::string pastaLigada = biblioteca_ + "/pasta-ligada";
    fs::create_directory_symlink(fs::path(segredo_).parent_path(), pastaLigada);
    std::string subindo = biblioteca_ + "/imagens/../../fora/segredo.txt";
    return {
        {"/etc/passwd", "a file of the system"},
        {segredo_, "a file of the person never attached"},
        {ligacao, "a link in the library to a file outside"},
        {pastaLigada + "/segredo.txt", "a linked folder in the library"},
        {subindo, "\"..\" out of the library"},
        {"fora/segredo.txt", "a relative path"},
        {biblioteca_, "the library folder itself"},
    };
  }

  std::string segredo_;
  std::string biblioteca_;
};

TEST_F(PastasTeste, ImagemQueApontaParaForaFicaDeForaComUmaNota) {
  for (const auto& [caminho, porque] : caminhosParaFora()) {
    const auto m = mensagem("m1", "user", {ContentPart::text("veja"), imagem(caminho)});
    const auto saida = montar(perfilComVisao(), conversa(), {m});
    ASSERT_EQ(saida.size(), 1u) << porque;
    EXPECT_TRUE(saida[0].images.empty()) << porque;
    EXPECT_EQ(saida[0].content, "veja\n\n" + kNotaDaImagem) << porque;

    // Nor is it sent to the server for OCR or a mark.
    ProviderProfile oficial("oficial");
    oficial.access = ProviderAccess::contaOficial;
    oficial.runtimeId = "aider";
    const auto semVisao = montar(oficial, conversa(), {m});
    ASSERT_EQ(semVisao.size(), 1u);
    EXPECT_EQ(semVisao[0].content.find(kSegredo), std::string::npos) << porque;
    EXPECT_NE(semVisao[0].content.find(kNotaDaImagem), std::string::npos) << porque;
    EXPECT_FALSE(base::rodar(contextoDaConversa(*estado)._marcaDeAnexoDaImagem(imagem(caminho), "c1"))) << porque;
    EXPECT_EQ(extracao.leituras + extracao.guardados, 0) << porque;
  }
}

TEST_F(PastasTeste, DocumentoQueApontaParaForaFicaDeForaComUmaNota) {
  ProviderProfile anthropic("anthropic");
  anthropic.kind = ProviderKind::anthropic;
  anthropic.model = "claude-sonnet-4-5";
  for (const auto& [caminho, porque] : caminhosParaFora()) {
    for (const char* mime : {"text/plain", "application/pdf"}) {
      const auto doc = documento(caminho, "x.txt", mime, true);
      for (const auto& perfil : {perfilComVisao(), anthropic}) {
        const auto saida = montar(perfil, conversa(), {mensagem("m1", "user", {doc})});
        ASSERT_EQ(saida.size(), 1u) << porque;
        EXPECT_TRUE(saida[0].documentos.empty()) << porque;
        EXPECT_EQ(saida[0].content, avisoForaDasPastas("x.txt")) << porque << " " << mime;
      }
      EXPECT_FALSE(base::rodar(contextoDaConversa(*estado)._textoDoDocumento(doc, "c1"))) << porque;
    }
  }
}

TEST_F(PastasTeste, TextoExtraidoQueApontaParaForaNaoELido) {
  // The copy is in the library, but its ".txt" is a link to a file outside.
  const auto copia = naBiblioteca("documentos/a.docx", "PK");
  fs::create_symlink(segredo_, copia + ".txt");
  const auto doc = documento(copia, "a.docx", "application/octet-stream", true);
  EXPECT_FALSE(base::rodar(contextoDaConversa(*estado)._textoDoDocumento(doc, "c1")));
  const auto t = textoDe(perfilComVisao(), mensagem("m1", "user", {doc}));
  EXPECT_EQ(t.find(kSegredo), std::string::npos) << t;
}

TEST_F(PastasTeste, ArquivoDaBibliotecaEAnexoDaPessoaSaoLidos) {
  // Both library folders count: the home folder's and the support folder's.
  const auto daCasa = naBiblioteca("imagens/a.jpg", "A");
  const auto doSuporte = pastaDoApp() + "/biblioteca/imagens/b.jpg";
  escrever(doSuporte, "B");
  const auto anexada = foraDasPastas("foto.jpg", "FOTO");
  const auto docAnexado = foraDasPastas("carta.md", "Prezados,");
  contextoDaConversa(*estado).permitirAnexoDaPessoa("c1", anexada);
  contextoDaConversa(*estado).permitirAnexoDaPessoa("c1", docAnexado);

  const auto m = mensagem("m1", "user",
                          {imagem(daCasa), imagem(doSuporte), imagem(anexada),
                           documento(docAnexado, "carta.md", "text/markdown", true)});
  const auto saida = montar(perfilComVisao(), conversa("c1"), {m});
  ASSERT_EQ(saida.size(), 1u);
  ASSERT_EQ(saida[0].images.size(), 3u);
  EXPECT_EQ(saida[0].images[0].base64, base64De("A"));
  EXPECT_EQ(saida[0].images[1].base64, base64De("B"));
  EXPECT_EQ(saida[0].images[2].base64, base64De("FOTO"));
  EXPECT_EQ(saida[0].content, Documentos::paraOModelo("carta.md", "Prezados,"));

  // What the person attached in one conversation is not readable from another.
  const auto outra = montar(perfilComVisao(), conversa("c2"), {m});
  ASSERT_EQ(outra.size(), 1u);
  EXPECT_EQ(outra[0].images.size(), 2u);
  EXPECT_NE(outra[0].content.find("[Anexo deixado de fora: imagem 3"), std::string::npos) << outra[0].content;

  // An attached file later replaced by a link to elsewhere is no longer read.
  fs::remove(anexada);
  fs::create_symlink(segredo_, anexada);
  const auto trocada = montar(perfilComVisao(), conversa("c1"), {m});
  ASSERT_EQ(trocada.size(), 1u);
  EXPECT_EQ(trocada[0].images.size(), 2u);
  for (const auto& i : trocada[0].images) EXPECT_NE(i.base64, base64De(kSegredo));
}

} // namespace
} // namespace teste
