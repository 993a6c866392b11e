// Presentations written and edited here, opened by LibreOffice (Debian has
// no python-pptx): its flat OpenDocument form shows what it read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/documentos/leitores_office.hpp"
#include "core/documentos_office/documentos_office.hpp"
#include "core/documentos_office/pacote_ooxml.hpp"
#include "tests/comum/locale_com_virgula.hpp"
#include "tests/core/documentos_office_escrita/leitores_de_fora.hpp"

namespace {

using OJson = nlohmann::ordered_json;
using zerezi::DocumentosOffice;
using namespace escrita_office;

int apresentacaoContar(const std::string& texto, const std::string& parte) {
  int n = 0;
  for (auto i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + parte.size())) ++n;
  return n;
}

// The texts of a slide part's runs, in order, joined by "|".
std::string apresentacaoTextos(const std::string& bytes, int n) {
  const std::string xml = parte(bytes, "ppt/slides/slide" + std::to_string(n) + ".xml");
  std::string r;
  bool primeiro = true;
  for (auto i = xml.find("<a:t>"); i != std::string::npos; i = xml.find("<a:t>", i + 1)) {
    const auto fim = xml.find("</a:t>", i);
    r += (primeiro ? "" : "|") + xml.substr(i + 5, fim - i - 5);
    primeiro = false;
  }
  return r;
}

TEST(Apresentacoes, SlidesTitulosETopicos) {
  OJson trinta_e_cinco = OJson::array();
  for (int i = 1; i <= 35; ++i) trinta_e_cinco.push_back("t" + std::to_string(i));
  const OJson slides = OJson::array({
      {{"conteudo", "- a\r\n• b\n\n   c  \n-"}},
      {{"titulo", ""}, {"topicos", OJson::array({" um ", "", 2, "de\u000bz"})}},
      {{"titulo", 7}, {"topicos", trinta_e_cinco}, {"conteudo", "ignorado"}},
  });
  const std::string bytes = DocumentosOffice::criarPowerPoint(slides, "Aula");
  EXPECT_EQ(apresentacaoTextos(bytes, 1), "Slide 1|a|b|c");
  EXPECT_EQ(apresentacaoTextos(bytes, 2), "|um|2|dez");
  const std::string terceiro = apresentacaoTextos(bytes, 3);
  EXPECT_TRUE(terceiro.starts_with("7|t1|t2|")) << terceiro;
  EXPECT_TRUE(terceiro.ends_with("|t30")) << terceiro;
  EXPECT_NE(parte(bytes, "docProps/app.xml").find("<Slides>3</Slides>"), std::string::npos);
  EXPECT_NE(parte(bytes, "docProps/core.xml").find("<dc:title>Aula</dc:title>"), std::string::npos);

  EXPECT_EQ(falha([] { DocumentosOffice::criarPowerPoint(OJson::array(), "x"); }), "Informe entre 1 e 200 slides.");
  const OJson duzentos = OJson(std::vector<OJson>(200, OJson::object()));
  EXPECT_NE(parte(DocumentosOffice::criarPowerPoint(duzentos, "x"), "docProps/app.xml").find("<Slides>200</Slides>"),
            std::string::npos);
  OJson demais = duzentos;
  demais.push_back(OJson::object());
  EXPECT_EQ(falha([&] { DocumentosOffice::criarPowerPoint(demais, "x"); }), "Informe entre 1 e 200 slides.");
}

TEST(Apresentacoes, EdicaoPelaPosicaoDoSlideEUmaVezSo) {
  const std::string feita = DocumentosOffice::criarPowerPoint(
      OJson::parse(R"([{"titulo": "Abertura", "topicos": ["Bico de Bunsen"]}, {"titulo": "Dois", "topicos": ["a a"]},
                       {"titulo": "Três"}])"),
      "x");
  // Two replacements on one slide: the second sees the first.
  const std::string editada = DocumentosOffice::editarPowerPoint(
      feita, OJson::parse(R"([{"slide": 1, "antigo": "Bunsen", "novo": "álcool & gás"},
                              {"slide": 1.9, "antigo": "álcool", "novo": "vela"}, {"slide": "3", "antigo": "Três", "novo": "Fim"}])"));
  EXPECT_EQ(apresentacaoTextos(editada, 1), "Abertura|Bico de vela &amp; gás");
  EXPECT_EQ(apresentacaoTextos(editada, 3), "Fim");
  EXPECT_EQ(parte(editada, "ppt/slides/slide2.xml"), parte(feita, "ppt/slides/slide2.xml"));

  // Slide parts 1, 2 and 4: slide 3 is the third part, as the reader counts.
  zerezi::ooxml::Pacote p = zerezi::ooxml::Pacote::ler(feita);
  p.por("ppt/slides/slide4.xml", p.parte("ppt/slides/slide3.xml"));
  p.remover("ppt/slides/slide3.xml");
  const std::string comBuraco = p.gravar();
  auto uma = [](OJson slide, const char* antigo) {
    return OJson::array({{{"slide", slide}, {"antigo", antigo}, {"novo", "x"}}});
  };
  const std::vector<std::pair<std::pair<std::string, OJson>, std::string>> casos = {
      {{comBuraco, uma(4, "Três")}, "Não achei o slide 4."},
      {{comBuraco, uma(3, "Nada")}, "Não achei o texto exato \"Nada\"."},
      {{feita, uma(2, "a")}, "O texto \"a\" aparece 2 vezes; envie mais contexto."},
      {{feita, uma(0, "a")}, "O número do slide precisa começar em 1."},
      {{feita, uma(201, "a")}, "O número do slide precisa começar em 1."},
      {{feita, uma("dois", "a")}, "O número do slide precisa começar em 1."},
      {{feita, uma(nullptr, "a")}, "O número do slide precisa começar em 1."},
      {{feita, uma(1, "")}, "O texto antigo não pode ser vazio."},
      {{feita, OJson::array()}, "Informe ao menos uma substituição."},
      {{"", uma(1, "a")}, "O apresentação está vazio ou passa de 20 MB."},
  };
  for (const auto& [entrada, mensagem] : casos)
    EXPECT_EQ(falha([&] { DocumentosOffice::editarPowerPoint(entrada.first, entrada.second); }), mensagem) << mensagem;
  EXPECT_EQ(apresentacaoTextos(DocumentosOffice::editarPowerPoint(comBuraco, uma(3, "Três")), 4), "x");
}

// What the reader calls slide k is what an edit of slide k changes, also
// when the parts skip numbers, are stored out of order, or pad their number.
TEST(Apresentacoes, OSlideEditadoEOQueOLeitorChamaPeloMesmoNumero) {
  const std::string feita = DocumentosOffice::criarPowerPoint(
      OJson::parse(R"([{"titulo": "Um"}, {"titulo": "Dois"}, {"titulo": "Tres"}, {"titulo": "Quatro"}])"), "x");
  zerezi::ooxml::Pacote p = zerezi::ooxml::Pacote::ler(feita);
  // Stored as 10, 2, 1, then 03 and 3 tying on the number.
  const std::vector<std::pair<std::string, std::string>> partes = {{"ppt/slides/slide10.xml", "slide4.xml"},
                                                                   {"ppt/slides/slide2.xml", "slide2.xml"},
                                                                   {"ppt/slides/slide1.xml", "slide1.xml"},
                                                                   {"ppt/slides/slide03.xml", "slide3.xml"}};
  std::vector<std::pair<std::string, std::string>> conteudos;
  for (const auto& [destino, origem] : partes) conteudos.emplace_back(destino, p.parte("ppt/slides/" + origem));
  for (const char* n : {"slide1.xml", "slide2.xml", "slide3.xml", "slide4.xml"}) p.remover(std::string("ppt/slides/") + n);
  for (auto& [destino, conteudo] : conteudos) p.por(destino, std::move(conteudo));
  p.por("ppt/slides/slide3.xml", p.parte("ppt/slides/slide1.xml"));
  const std::string baguncada = p.gravar();

  const std::string lida = zerezi::documentos::_pptx(baguncada);
  const std::vector<std::string> titulos = {"Um", "Dois", "Tres", "Um", "Quatro"};
  for (std::size_t k = 1; k <= titulos.size(); ++k) {
    const std::string editada = DocumentosOffice::editarPowerPoint(
        baguncada, OJson::array({{{"slide", k}, {"antigo", titulos[k - 1]}, {"novo", "Editado"}}}));
    const std::string texto = zerezi::documentos::_pptx(editada);
    const std::string cabeca = "## Slide " + std::to_string(k) + "\n";
    const auto inicio = texto.find(cabeca);
    ASSERT_NE(inicio, std::string::npos) << texto;
    const auto fim = texto.find("## Slide", inicio + cabeca.size());
    const std::string bloco = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    EXPECT_NE(bloco.find("Editado"), std::string::npos) << "slide " << k << ":\n" << texto;
    EXPECT_EQ(apresentacaoContar(texto, "Editado"), 1) << "slide " << k;
    EXPECT_EQ(lida.find("Editado"), std::string::npos);
  }
}

// A slide number sent as text reads with a point whatever LC_NUMERIC GTK took.
TEST(Apresentacoes, NumeroDoSlideEmTextoSobUmLocaleQueEscreveVirgula) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  const std::string feita = DocumentosOffice::criarPowerPoint(
      OJson::parse(R"([{"titulo": "Um"}, {"titulo": "Dois"}, {"titulo": "Três"}])"), "x");
  const std::pair<const char*, int> lidos[] = {{"2", 2}, {"2.9", 2}, {"3.0", 3}, {" 3 ", 3}};
  for (const auto& [texto, slide] : lidos) {
    const std::string editada = DocumentosOffice::editarPowerPoint(
        feita, OJson::array({{{"slide", texto}, {"antigo", slide == 2 ? "Dois" : "Três"}, {"novo", "Novo"}}}));
    EXPECT_EQ(apresentacaoTextos(editada, slide), "Novo") << texto;
  }
  for (const char* recusado : {"2,5", "2x", ""})
    EXPECT_EQ(falha([&] {
                DocumentosOffice::editarPowerPoint(
                    feita, OJson::array({{{"slide", recusado}, {"antigo", "Dois"}, {"novo", "Novo"}}}));
              }),
              "O número do slide precisa começar em 1.")
        << recusado;
}

class ApresentacoesNaLibreOffice : public PastaDeTrabalho {
protected:
  void SetUp() override {
    PastaDeTrabalho::SetUp();
    if (!temLibreOffice()) GTEST_SKIP() << "sem soffice (libreoffice-impress-nogui em scripts/install-deps.sh)";
  }
};

TEST_F(ApresentacoesNaLibreOffice, CriadaEEditadaAbrem) {
  const std::string feita = DocumentosOffice::criarPowerPoint(
      OJson::parse(R"([{"titulo": "Átomos & moléculas", "topicos": ["Ligações", "<iônicas>"]},
                       {"conteudo": "- Tubo de ensaio\n- Bico de Bunsen"}, {"titulo": "Fim"}])"),
      "Aula de química");
  const std::string lida = teste::lerArquivo(converter(gravar("aula.pptx", feita), "fodp"));
  EXPECT_EQ(apresentacaoContar(lida, "<draw:page "), 3) << lida.substr(0, 400);
  for (const char* texto : {"Átomos &amp; moléculas", "Ligações", "&lt;iônicas&gt;", "Slide 2", "Tubo de ensaio",
                            "Bico de Bunsen", "Fim", "Aula de química"})
    EXPECT_NE(lida.find(texto), std::string::npos) << texto;

  // A presentation LibreOffice wrote, edited on one slide and opened again.
  const std::string deles = converter(gravar("aula.pptx", feita), "pptx");
  ASSERT_FALSE(deles.empty());
  const std::string editada = DocumentosOffice::editarPowerPoint(
      teste::lerArquivo(deles), OJson::parse(R"([{"slide": 2, "antigo": "Bunsen", "novo": "álcool"}])"));
  const std::string relida = teste::lerArquivo(converter(gravar("editada.pptx", editada), "fodp"));
  EXPECT_EQ(apresentacaoContar(relida, "<draw:page "), 3);
  EXPECT_NE(relida.find("Bico de álcool"), std::string::npos);
  EXPECT_EQ(relida.find("Bunsen"), std::string::npos);
  EXPECT_NE(relida.find("Átomos &amp; moléculas"), std::string::npos);
}

} // namespace
