// Documents in the context: native PDF documents, PDFs as files within their
// limits, extracted text, and the notice for what cannot be read.
#include <gtest/gtest.h>

#include "app/estado/familias/contexto_da_conversa.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/contexto/apoio.hpp"

using namespace zerezi;

namespace teste {
namespace {

constexpr const char* kPdf = "application/pdf";
constexpr const char* kDocx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

std::string avisoIlegivel(const std::string& nome, const std::string& motivo) {
  return "[Documento anexado: " + nome + " — o aplicativo não conseguiu ler este arquivo (" + motivo +
         "). Diga isso a quem perguntou em vez de adivinhar o conteúdo.]";
}

class DocumentosTeste : public ContextoTeste {
protected:
  // A stored copy with its extracted text beside it, as the compose box leaves them.
  ContentPart guardado(const std::string& arquivo, const std::string& nome, const std::string& mime,
                       const std::string& texto, std::optional<std::int64_t> tamanho = std::nullopt) {
    const auto p = naBiblioteca("documentos/" + arquivo, "%PDF-" + arquivo);
    escrever(p + ".txt", texto);
    return documento(p, nome, mime, true, std::nullopt, tamanho.value_or(10));
  }

  static ProviderProfile anthropic(const std::string& modelo) {
    ProviderProfile p("anthropic");
    p.kind = ProviderKind::anthropic;
    p.model = modelo;
    return p;
  }

  static ProviderProfile servicoDaCasa() {
    ProviderProfile p("casa");
    p.ziVidu = true;
    p.presetId = "zerezi";
    p.model = "Zerezi";
    return p;
  }

  Conversation conversaZu() {
    auto c = conversa();
    c.zu = true;
    ZuAccount conta;
    conta.id = "u1";
    conta.zuMode = true;
    sincronizacaoDaConta(*estado).conta = conta;
    return c;
  }
};

TEST_F(DocumentosTeste, AnthropicRecebeOPdfComoDocumentoEOWordComoTexto) {
  const auto pdf = guardado("a.pdf", "relatorio.pdf", kPdf, "texto do pdf");
  const auto word = guardado("b.docx", "carta.docx", kDocx, "Prezados,");
  const auto saida = montar(anthropic("claude-sonnet-4-5"), conversa(),
                            {mensagem("m1", "user", {ContentPart::text("leia"), pdf, word})});
  ASSERT_EQ(saida.size(), 1u);
  ASSERT_EQ(saida[0].documentos.size(), 1u);
  EXPECT_EQ(saida[0].documentos[0].base64, base64De("%PDF-a.pdf"));
  EXPECT_EQ(saida[0].documentos[0].mime, kPdf);
  EXPECT_EQ(saida[0].documentos[0].nome, "relatorio.pdf");
  EXPECT_EQ(saida[0].content, "leia\n\n" + Documentos::paraOModelo("carta.docx", "Prezados,"));

  // An older model takes no documents: the PDF goes as its text.
  const auto antigo = montar(anthropic("claude-3-opus-20240229"), conversa(), {mensagem("m1", "user", {pdf})});
  ASSERT_EQ(antigo.size(), 1u);
  EXPECT_TRUE(antigo[0].documentos.empty());
  EXPECT_EQ(antigo[0].content, Documentos::paraOModelo("relatorio.pdf", "texto do pdf"));
}

TEST_F(DocumentosTeste, NoModoZuOsDoisPdfsMaisRecentesViajamComoArquivoETexto) {
  const auto um = guardado("1.pdf", "um.pdf", kPdf, "texto um");
  const auto dois = guardado("2.pdf", "dois.pdf", kPdf, "texto dois");
  const auto tres = guardado("3.pdf", "tres.pdf", kPdf, "texto tres");
  const auto grande = guardado("4.pdf", "grande.pdf", kPdf, "texto grande", 8'388'609);
  const std::vector<Message> mensagens = {
      mensagem("m1", "user", {um}),
      mensagem("m2", "user", {dois, tres, grande}),
  };
  const auto saida = montar(servicoDaCasa(), conversaZu(), mensagens);
  ASSERT_EQ(saida.size(), 2u);
  EXPECT_TRUE(saida[0].documentos.empty()) << "the third PDF goes as text only";
  EXPECT_EQ(saida[0].content, Documentos::paraOModelo("um.pdf", "texto um"));
  ASSERT_EQ(saida[1].documentos.size(), 2u);
  EXPECT_EQ(saida[1].documentos[0].nome, "dois.pdf");
  EXPECT_EQ(saida[1].documentos[1].nome, "tres.pdf");
  EXPECT_NE(saida[1].content.find("texto dois"), std::string::npos);
  EXPECT_NE(saida[1].content.find("texto grande"), std::string::npos);

  // In plan mode, or for a conversation outside ZU mode, no PDF travels as a file.
  for (auto [c, plano] : {std::pair{conversaZu(), true}, std::pair{conversa(), false}}) {
    const auto r = montar(servicoDaCasa(), c, mensagens, {.modoPlano = plano});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].documentos.empty() && r[1].documentos.empty());
  }
}

TEST_F(DocumentosTeste, PdfMaiorQueOitoMiBNaoViajaComoArquivo) {
  // The stored size says small, the file itself is over the limit.
  const auto p = naBiblioteca("documentos/enorme.pdf", std::string(8'388'609, 'x'));
  escrever(p + ".txt", "texto enorme");
  const auto enorme = documento(p, "enorme.pdf", kPdf, true, std::nullopt, 100);
  const auto saida = montar(servicoDaCasa(), conversaZu(), {mensagem("m1", "user", {enorme})});
  ASSERT_EQ(saida.size(), 1u);
  EXPECT_TRUE(saida[0].documentos.empty());
  EXPECT_EQ(saida[0].content, Documentos::paraOModelo("enorme.pdf", "texto enorme"));
}

TEST(PdfViajaComoArquivo, SoPeloServicoDaCasaNoModoZuOuNoModeloQueLeArquivos) {
  struct Caso {
    bool ziVidu;
    bool zu;
    std::string modelo;
    bool esperado;
  };
  const Caso casos[] = {
      {false, true, "brenlo", false}, {true, true, "Zerezi", true},  {true, false, " Brenlo ", true},
      {true, false, "brenlo-2", false}, {true, false, "", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(pdfViajaComoArquivo({.ziVidu = c.ziVidu, .zu = c.zu}, c.modelo),
              c.esperado) << c.ziVidu << c.zu << c.modelo;
}

TEST_F(DocumentosTeste, DocumentoSemTextoLegivelGanhaOAvisoComOMotivo) {
  const auto semTexto = naBiblioteca("documentos/vazio.pdf", "%PDF");
  escrever(semTexto + ".txt", "  \n ");
  const auto binario = naBiblioteca("documentos/planilha.xls", std::string("\xD0\xCF\x11\xE0\0\0", 6));
  const auto legivel = naBiblioteca("documentos/notas.md", "# notas\nsem .txt ao lado");
  struct Caso {
    ContentPart parte;
    std::string esperado;
  };
  const Caso casos[] = {
      {documento(binario, "planilha.xls", "application/vnd.ms-excel", false),
       avisoIlegivel("planilha.xls", "formato não suportado")},
      {documento(binario, "planilha.xls", "application/vnd.ms-excel", false, "formato antigo do Office"),
       avisoIlegivel("planilha.xls", "formato antigo do Office")},
      {documento(semTexto, "vazio.pdf", kPdf, true, "lido no servidor"), avisoIlegivel("vazio.pdf", "lido no servidor")},
      {documento(binario, "", "", true), avisoIlegivel("", "formato não suportado")},
      // Without its .txt the document itself is read.
      {documento(legivel, "notas.md", "text/markdown", true),
       Documentos::paraOModelo("notas.md", "# notas\nsem .txt ao lado")},
  };
  for (const auto& c : casos) EXPECT_EQ(textoDe(perfilComVisao(), mensagem("m1", "user", {c.parte})), c.esperado);

  ContentPart::Campos semNome;
  semNome.type = "doc";
  semNome.path = binario;
  EXPECT_EQ(textoDe(perfilComVisao(), mensagem("m1", "user", {ContentPart(semNome)})),
            avisoIlegivel("documento", "formato não suportado"));
}

TEST_F(DocumentosTeste, TextoLongoCortadoComNota) {
  const std::string longo(60'005, 'a');
  const auto texto = Documentos::paraOModelo("longo.txt", longo);
  EXPECT_EQ(texto, "[Documento anexado: longo.txt]\n" + std::string(60'000, 'a') +
                       "\n[documento cortado aqui: é maior que cabe numa mensagem]\n[fim do documento: longo.txt]");
  EXPECT_EQ(Documentos::paraOModelo("x", "oi"), "[Documento anexado: x]\noi\n[fim do documento: x]");
}

} // namespace
} // namespace teste
