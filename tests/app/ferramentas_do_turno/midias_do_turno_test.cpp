// What the end of a stream keeps: announced tools as actions, image links
// out of the text, and generated images bound to their actions.
#include <gtest/gtest.h>

#include "app/estado/familias/ferramentas_do_turno.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"

namespace teste {
namespace {

using zerezi::AcaoDaIa;
using zerezi::ContentPart;
using zerezi::FerramentaIntercalada;
using zerezi::Message;

Message respostaCom(std::vector<AcaoDaIa> acoes, std::vector<ContentPart> partes = {ContentPart::text("")}) {
  Message m("m1", "c1", "assistant", std::move(partes), 1, 1);
  m.acoes = std::move(acoes);
  return m;
}

AcaoDaIa acaoDe(const std::string& ferramenta, const std::string& rotulo) {
  AcaoDaIa::Campos c;
  c.ferramenta = ferramenta;
  c.rotulo = rotulo;
  return AcaoDaIa(std::move(c));
}

TEST(FerramentasAnunciadas, ViramAcoesSemRepetirEComOResultadoDoFimDoFluxo) {
  struct Caso {
    const char* nome;
    std::vector<FerramentaIntercalada> anunciadas;
    bool ok;
    std::vector<std::pair<std::string, std::string>> esperadas; // (tool, label) added
  };
  const std::vector<Caso> casos = {
      {"fluxo quebrado", {{3, "ler_arquivo", "c1", "Lendo a.txt"}}, false, {{"ler_arquivo", "Lendo a.txt"}}},
      {"a mesma duas vezes",
       {{3, "ler_arquivo", "c1", "Lendo a.txt"}, {5, " ler_arquivo ", "c2", "Lendo a.txt"}},
       true,
       {{"ler_arquivo", "Lendo a.txt"}}},
      {"sem nome de ferramenta", {{0, "", "c1", "Pesquisando"}}, true, {{"Pesquisando", "Pesquisando"}}},
      {"sem rótulo", {{0, "buscar", "c1", "  "}}, true, {{"buscar", "buscar"}}},
      {"vazia", {{0, " ", "c1", ""}}, true, {}},
      {"já entregue", {{0, "editar_arquivo", "c1", "Editou b.txt"}}, true, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Message m = respostaCom({acaoDe("editar_arquivo", "Editou b.txt")});
    preservarFerramentasAnunciadas(m, caso.anunciadas, caso.ok);
    ASSERT_EQ(m.acoes.size(), 1 + caso.esperadas.size());
    for (std::size_t i = 0; i < caso.esperadas.size(); ++i) {
      const auto& a = m.acoes[1 + i];
      EXPECT_EQ(a.ferramenta(), caso.esperadas[i].first);
      EXPECT_EQ(a.rotulo(), caso.esperadas[i].second);
      EXPECT_EQ(a.ok(), caso.ok);
      EXPECT_EQ(a.detalhe(),
                caso.ok ? "" : "A ferramenta foi iniciada, mas o resultado não chegou ao aplicativo.");
      EXPECT_EQ(a.aposTexto(), caso.anunciadas[i].aposTexto);
    }
  }
}

using MidiasDoTurnoTest = FerramentasTeste;

TEST_F(MidiasDoTurnoTest, OLinkDaImagemAnexadaSaiDoTextoComUmaLinhaEmBrancoSo) {
  const std::string url = "https://cdn.exemplo.com/g/1.png";
  Message m = respostaCom({}, {ContentPart::text("Antes\n\n\n![imagem](" + url + ")\n\nDepois"),
                               ContentPart::image("image/png", "/tmp/x.png")});
  ferramentasDoTurno(*estado).tirarMarkdownDaImagem(m, {url});
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[0].text().value_or(""), "Antes\n\nDepois");
  EXPECT_EQ(m.parts[1].type(), "image");

  Message intacta = respostaCom({}, {ContentPart::text("![a](" + url + ")")});
  ferramentasDoTurno(*estado).tirarMarkdownDaImagem(intacta, {});
  EXPECT_EQ(intacta.parts[0].text().value_or(""), "![a](" + url + ")");
}

TEST_F(MidiasDoTurnoTest, UmaImagemSensivelNaoEBaixadaMasFicaNaAcaoComoMidiaSensivel) {
  const std::string url = "https://cdn.exemplo.com/g/sensivel.png";
  auto& s = preparar();
  s.viva->acoes = {acaoDe("gerar_imagem", "Gerou uma imagem")};
  s.imagensEncontradas = {{true, url}};
  s.origensDasImagens[url] = {false, "https://exemplo.com/abrir/1"};

  base::rodar(ferramentasDoTurno(*estado)._anexarImagensGeradas(s, *s.viva));
  for (const auto& p : s.viva->parts) EXPECT_NE(p.type(), "image");

  base::rodar(
      ferramentasDoTurno(*estado)._vincularMidiasGeradasAsAcoes(*s.viva, s.imagensEncontradas, s.origensDasImagens));
  ASSERT_EQ(s.viva->acoes.size(), 1u);
  ASSERT_EQ(s.viva->acoes[0].midias().size(), 1u);
  const auto& midia = s.viva->acoes[0].midias()[0];
  EXPECT_TRUE(midia.sensivel());
  EXPECT_EQ(midia.fonte(), url);
  EXPECT_EQ(midia.miniatura(), "");
  EXPECT_EQ(midia.mime(), "image/jpeg");
  EXPECT_EQ(midia.origem(), "https://exemplo.com/abrir/1");
  EXPECT_EQ(s.viva->acoes[0].rotulo(), "Gerou uma imagem");
}

TEST_F(MidiasDoTurnoTest, UmaImagemSemAcaoUnicaNaoSeLigaANenhuma) {
  const std::string url = "https://cdn.exemplo.com/g/2.png";
  Message m = respostaCom({acaoDe("gerar_imagem", "Primeira"), acaoDe("gerar_imagem", "Segunda")});
  base::rodar(ferramentasDoTurno(*estado)._vincularMidiasGeradasAsAcoes(m, {{false, url}}, {}));
  for (const auto& a : m.acoes) EXPECT_TRUE(a.midias().empty());

  // A second binding of the same address replaces the medium, not adds one.
  Message uma = respostaCom({acaoDe("gerar_imagem", "Única")});
  base::rodar(ferramentasDoTurno(*estado)._vincularMidiasGeradasAsAcoes(uma, {{false, url}}, {}));
  base::rodar(ferramentasDoTurno(*estado)._vincularMidiasGeradasAsAcoes(uma, {{false, url}}, {}));
  ASSERT_EQ(uma.acoes[0].midias().size(), 1u);
  EXPECT_FALSE(uma.acoes[0].midias()[0].sensivel());
}

} // namespace
} // namespace teste
