#include <gtest/gtest.h>

#include <cmath>

#include "data/registros/content_part.hpp"
#include "ui/bancada/resumo_painel.hpp"
#include "ui/chat/compositor/ficha_doc.hpp"
#include "ui/moldura/paineis/painel_lateral_dados.hpp"
#include "ui/pecas/faixas_de_informacao.hpp"

using namespace zerezi;

namespace {

TEST(FichaDoc, IconePelaExtensao) {
  struct {
    const char* nome;
    const char* icone;
  } const casos[] = {
      {"a.pdf", "application-pdf-symbolic"},          {"a.PDF", "application-pdf-symbolic"},
      {"b.docx", "x-office-document-symbolic"},       {"b.doc", "x-office-document-symbolic"},
      {"b.rtf", "x-office-document-symbolic"},        {"c.xlsx", "x-office-spreadsheet-symbolic"},
      {"c.xls", "x-office-spreadsheet-symbolic"},     {"c.csv", "x-office-spreadsheet-symbolic"},
      {"d.pptx", "x-office-presentation-symbolic"},   {"d.ppt", "x-office-presentation-symbolic"},
      {"e.txt", "text-x-generic-symbolic"},           {"Documento", "text-x-generic-symbolic"},
      {"", "text-x-generic-symbolic"},
  };
  for (const auto& c : casos) EXPECT_EQ(iconeDaFichaDoc(c.nome), c.icone) << c.nome;
}

ContentPart doc(std::optional<std::string> nome, std::optional<std::int64_t> tamanho, std::optional<std::string> motivo = {}) {
  return ContentPart(ContentPart::Campos{.type = "doc", .nome = nome, .tamanho = tamanho, .lido = true, .motivo = motivo});
}

TEST(FichaDoc, LinhaJuntaTipoTamanhoEMotivo) {
  EXPECT_EQ(linhaDaFichaDoc(doc("relatorio.pdf", 2048)), "PDF · 2 KB");
  EXPECT_EQ(linhaDaFichaDoc(doc("planilha.csv", 10)), "CSV · 10 B");
  EXPECT_EQ(linhaDaFichaDoc(doc("notas.md", std::nullopt)), "MD · 0 B") << "no size counts as 0";
  EXPECT_EQ(linhaDaFichaDoc(doc("a.docx", 5, "cortado")), "Word · 5 B · cortado");
  // Without an extension the kind is empty and leaves no separator behind.
  EXPECT_EQ(linhaDaFichaDoc(doc(std::nullopt, 0)), "0 B");
}

TEST(BarraDeUso, FracaoPresaEVaziaSemMedida) {
  struct {
    double fracao;
    bool semMedida;
    double desenhada;
  } const casos[] = {
      {-0.5, false, 0}, {0, false, 0}, {0.25, false, 0.25}, {1, false, 1}, {3, false, 1},
      {0.5, true, 0},   {1, true, 0},  {NAN, false, 0},
  };
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(fracaoDesenhada(c.fracao, c.semMedida), c.desenhada) << c.fracao;
}

TEST(SecaoDoPainel, ContagemZeroAindaAparece) {
  EXPECT_EQ(tituloDaSecaoDoPainel("Mídia", 0), "Mídia · 0");
  EXPECT_EQ(tituloDaSecaoDoPainel("Pessoas", 12), "Pessoas · 12");
  EXPECT_EQ(tituloDaSecaoDoPainel("Mídia", std::nullopt), "Mídia");
}

TEST(ResumoPainel, HostDaFonteOuOLinkInteiro) {
  EXPECT_EQ(resumo_painel::hostDaFonte("https://www.exemplo.test/a?b=1"), "www.exemplo.test");
  EXPECT_EQ(resumo_painel::hostDaFonte("http://sub.site.test:8080/x"), "sub.site.test");
  EXPECT_EQ(resumo_painel::hostDaFonte("não é endereço"), "não é endereço");
  EXPECT_EQ(resumo_painel::hostDaFonte(""), "");
}

} // namespace
