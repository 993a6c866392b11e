// The notice manager's list and the reading of a message's tone and
// duration, without a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Faixas : ::testing::Test {
  void SetUp() override {
    limpar();
    faixas().usarRelogio([this] { return agora; });
  }
  void TearDown() override {
    limpar();
    faixas().usarRelogio({});
  }
  static FaixasDoTopo& faixas() { return FaixasDoTopo::instance(); }
  static void limpar() {
    const auto copia = faixas().avisos();
    for (const auto& a : copia) faixas().dispensar(a.get());
  }
  static FaixaCompartilhada app(const std::string& texto) {
    return faixaDoSnackBar(AvisoNoTopo{.texto = texto});
  }
  static FaixaCompartilhada pessoa(const std::string& id, const std::string& texto) {
    auto f = std::make_shared<FaixaDoAviso>();
    f->id = id;
    f->autor = "Ana";
    f->texto = texto;
    return f;
  }
  static std::vector<std::string> textos() {
    std::vector<std::string> r;
    for (const auto& a : faixas().avisos()) r.push_back(a->texto);
    return r;
  }
  FaixaDoAviso::Relogio::time_point agora = FaixaDoAviso::Relogio::time_point{} + 1h;
};

} // namespace

TEST(TomDoAvisoLido, FromIconColourAndText) {
  struct Caso {
    const char* oque;
    AvisoNoTopo aviso;
    TomDoAviso tom;
  } casos[] = {
      {"plain text", {.texto = "Copiado"}, TomDoAviso::info},
      {"text starting with Erro, any case", {.texto = "ERRO ao salvar"}, TomDoAviso::erro},
      {"accented prefix upper-cased", {.texto = "NÃO CONSEGUI abrir"}, TomDoAviso::erro},
      {"Falhou", {.texto = "Falhou a cópia"}, TomDoAviso::erro},
      {"the word inside, not at the start", {.texto = "Sem erro"}, TomDoAviso::info},
      {"saturated green background", {.texto = "Pronto", .cor = 0x16A34A}, TomDoAviso::sucesso},
      {"saturated red background", {.texto = "Pronto", .cor = 0xDC2626}, TomDoAviso::erro},
      {"grey background: the text decides", {.texto = "Falha na rede", .cor = 0x808080}, TomDoAviso::erro},
      {"pale green gives no hue", {.texto = "Pronto", .cor = 0xF0FFF0}, TomDoAviso::info},
      {"blue background", {.texto = "Pronto", .cor = 0x2563EB}, TomDoAviso::info},
      {"success icon", {.texto = "Pronto", .icone = "emblem-ok-symbolic"}, TomDoAviso::sucesso},
      {"warning icon beats a green background",
       {.texto = "Pronto", .cor = 0x16A34A, .icone = "dialog-warning-symbolic"}, TomDoAviso::erro},
  };
  for (const auto& c : casos) {
    const auto f = faixaDoSnackBar(c.aviso);
    ASSERT_TRUE(f->tom) << c.oque;
    EXPECT_EQ(*f->tom, c.tom) << c.oque;
  }
}

TEST(TomDoAvisoLido, HueOnlyForSaturatedMidColours) {
  EXPECT_NEAR(aviso_no_topo::matiz(0xFF0000).value_or(-1), 0, 0.01);
  EXPECT_NEAR(aviso_no_topo::matiz(0x00FF00).value_or(-1), 120, 0.01);
  EXPECT_NEAR(aviso_no_topo::matiz(0xFF00FF).value_or(-1), 300, 0.01);
  EXPECT_FALSE(aviso_no_topo::matiz(0x000000));
  EXPECT_FALSE(aviso_no_topo::matiz(0xFFFFFF));
  EXPECT_FALSE(aviso_no_topo::matiz(0x7F7F80)) << "grey";
}

TEST(TomDoAvisoLido, DurationIdAndAction) {
  int vezes = 0;
  struct Caso {
    const char* oque;
    AvisoNoTopo aviso;
    std::chrono::milliseconds duracao;
  } casos[] = {
      {"the usual 4 s without an action", {.texto = "a"}, 5000ms},
      {"the usual 4 s with an action", {.texto = "a", .rotuloDaAcao = "Desfazer", .acao = [&] { ++vezes; }}, 8000ms},
      {"an explicit 3 s", {.texto = "a", .duracao = 3000ms}, 3000ms},
  };
  for (const auto& c : casos) EXPECT_EQ(faixaDoSnackBar(c.aviso)->duracaoNaTela(), c.duracao) << c.oque;
  const auto f = faixaDoSnackBar(casos[1].aviso);
  EXPECT_EQ(f->id, "app:a");
  EXPECT_EQ(f->rotuloDaAcao.value_or(""), "Desfazer");
  ASSERT_TRUE(f->aoAgir);
  f->aoAgir();
  EXPECT_EQ(vezes, 1);
  EXPECT_FALSE(faixaDoSnackBar(casos[0].aviso)->rotuloDaAcao);
  EXPECT_EQ(std::make_shared<FaixaDoAviso>()->duracaoNaTela(), 6000ms) << "a person's notice";
}

TEST_F(Faixas, NewestFirstAtMostThreeAndTheSameIdMerges) {
  faixas().mostrar(app("um"));
  faixas().mostrar(app("dois"));
  faixas().mostrar(app("três"));
  faixas().mostrar(app("quatro"));
  EXPECT_EQ(textos(), (std::vector<std::string>{"quatro", "três", "dois"}));

  auto repetido = app("três");
  faixas().mostrar(repetido);
  EXPECT_EQ(textos(), (std::vector<std::string>{"três", "quatro", "dois"}));
  EXPECT_EQ(faixas().avisos()[0], repetido) << "the newer notice replaces the older";
  EXPECT_EQ(repetido->vezes, 2);
  faixas().mostrar(app("três"));
  EXPECT_EQ(faixas().avisos()[0]->vezes, 3);
  EXPECT_EQ(faixas().avisos().size(), 3u);
}

TEST_F(Faixas, HidingTheAppsNoticesKeepsPeoplesNotices) {
  faixas().mostrar(pessoa("conversa-1", "oi"));
  faixas().mostrar(app("Copiado"));
  faixas().mostrar(app("Erro ao salvar"));
  faixas().dispensarAvisosDoApp();
  EXPECT_EQ(textos(), std::vector<std::string>{"oi"});
  faixas().mostrar(pessoa("conversa-1", "tudo bem?"));
  ASSERT_EQ(faixas().avisos().size(), 1u);
  EXPECT_EQ(faixas().avisos()[0]->vezes, 2);

  // Dismissing is by identity: an equal id of another object stays.
  faixas().dispensar(pessoa("conversa-1", "x").get());
  EXPECT_EQ(faixas().avisos().size(), 1u);
}

TEST_F(Faixas, WithoutAnOverlayNoDeadlineIsSetAndHoverIsForAppNotices) {
  // Nowhere to draw: listed, untimed.
  auto a = app("Copiado");
  faixas().mostrar(a);
  EXPECT_FALSE(a->expiraEm);

  // Leaving a strip gives it its whole duration again, from now.
  faixas().soltar(a.get());
  ASSERT_TRUE(a->expiraEm);
  EXPECT_EQ(*a->expiraEm, agora + 5000ms);
  agora += 4000ms;
  faixas().segurar(a.get());
  EXPECT_FALSE(a->expiraEm) << "paused while the pointer is on it";
  faixas().soltar(a.get());
  EXPECT_EQ(*a->expiraEm, agora + 5000ms);

  auto p = pessoa("c", "oi");
  faixas().mostrar(p);
  faixas().soltar(p.get());
  EXPECT_FALSE(p->expiraEm) << "people's strips do not pause";

  int avisos = 0;
  const auto id = faixas().mudancas().adicionarOuvinte([&] { ++avisos; });
  faixas().segurar(a.get());
  EXPECT_EQ(avisos, 1) << "every change publishes the list";
  faixas().mudancas().removerOuvinte(id);
}
