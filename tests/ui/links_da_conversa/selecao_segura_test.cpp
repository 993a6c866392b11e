#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/chat/mensagem/selecao_segura.hpp"

using namespace zerezi;

namespace {

struct Peca : PecaSelecionavel {
  std::string nome;
  std::optional<MedidaDaPeca> m;
  int limpezas = 0;
  std::function<void()> aoLimpar;
  Peca(std::string n, std::optional<MedidaDaPeca> medida) : nome(std::move(n)), m(medida) {}
  mutable int medidas = 0;
  std::optional<MedidaDaPeca> medida() const override {
    ++medidas;
    return m;
  }
  void limparSelecao() override {
    ++limpezas;
    if (aoLimpar) aoLimpar();
  }
};

// Frames run by hand: callbacks registered during a frame wait for the next.
struct Quadros {
  std::vector<std::function<void()>> pendentes;
  DelegadoDeSelecaoSeguro::DepoisDoQuadro agendar() {
    return [this](std::function<void()> f) { pendentes.push_back(std::move(f)); };
  }
  void quadro() {
    auto agora = std::move(pendentes);
    pendentes.clear();
    for (auto& f : agora) f();
  }
};

std::string ordem(const DelegadoDeSelecaoSeguro& d) {
  std::string s;
  for (auto* p : d.pecas()) s += static_cast<Peca*>(p)->nome;
  return s;
}

} // namespace

TEST(SelecaoSegura, PecaSemMedidaVaiParaOFimEAcheASuaPosicaoDepoisDoQuadro) {
  Quadros q;
  DelegadoDeSelecaoSeguro d(q.agendar());
  Peca a("a", MedidaDaPeca{0, 10}), c("c", MedidaDaPeca{0, 30}), b("b", std::nullopt);
  d.adicionar(&c);
  d.adicionar(&a);
  EXPECT_EQ(ordem(d), "ac");
  EXPECT_FALSE(d.ordemPendente());
  d.adicionar(&b); // streamed in, not laid out yet
  EXPECT_EQ(ordem(d), "acb");
  EXPECT_TRUE(d.ordemPendente());
  EXPECT_TRUE(d.reordenacaoAgendada());
  q.quadro(); // still no measure: checked again next frame
  EXPECT_EQ(ordem(d), "acb");
  ASSERT_EQ(q.pendentes.size(), 1u);
  b.m = MedidaDaPeca{0, 20};
  q.quadro();
  EXPECT_EQ(ordem(d), "abc");
  EXPECT_FALSE(d.ordemPendente());
  EXPECT_TRUE(q.pendentes.empty());
}

TEST(SelecaoSegura, OrdemNaoMudaSobUmaSelecaoAtiva) {
  Quadros q;
  DelegadoDeSelecaoSeguro d(q.agendar());
  Peca a("a", MedidaDaPeca{0, 10}), b("b", std::nullopt), c("c", MedidaDaPeca{0, 30});
  d.adicionar(&a);
  d.adicionar(&c);
  d.adicionar(&b);
  d.definirSelecao(0, 1);
  b.m = MedidaDaPeca{0, 20};
  for (int i = 0; i < 3; ++i) q.quadro();
  EXPECT_EQ(ordem(d), "acb");
  EXPECT_TRUE(d.ordemPendente());
  d.limparSelecao();
  q.quadro();
  EXPECT_EQ(ordem(d), "abc");
}

TEST(SelecaoSegura, LimparPulaPecasQueSaemNoMeioEDescartarContaUmaVez) {
  Quadros q;
  auto& diag = DiagnosticoDeSelecao::instance();
  const int abertos = diag.delegadosAbertos, fechados = diag.delegadosFechados;
  const int terminadas = diag.limpezasTerminadas;
  {
    DelegadoDeSelecaoSeguro d(q.agendar());
    Peca a("a", MedidaDaPeca{0, 10}), b("b", MedidaDaPeca{0, 20}), c("c", MedidaDaPeca{0, 30});
    for (Peca* p : {&a, &b, &c}) d.adicionar(p);
    d.definirSelecao(0, 2);
    a.aoLimpar = [&] { d.remover(&b); };
    d.limparSelecao();
    EXPECT_EQ(a.limpezas, 1);
    EXPECT_EQ(b.limpezas, 0);
    EXPECT_EQ(c.limpezas, 1);
    EXPECT_EQ(d.inicioDaSelecao(), -1);
    EXPECT_EQ(d.fimDaSelecao(), -1);
    EXPECT_EQ(diag.limpezasTerminadas, terminadas + 1);
    EXPECT_EQ(diag.pecasNaUltimaLimpeza, 3u);

    // A reordering still waiting when the delegate goes does nothing.
    Peca x("x", std::nullopt);
    d.adicionar(&x);
    d.descartar();
    d.descartar();
  }
  q.quadro();
  EXPECT_EQ(diag.delegadosAbertos, abertos + 1);
  EXPECT_EQ(diag.delegadosFechados, fechados + 1);
}

TEST(SelecaoSegura, UmaPecaAindaSemMedidaNaoMedeAsOutrasEAoTerMedidaAchaOSeuLugarComPoucas) {
  // A long answer adds hundreds of pieces before their first layout.
  Quadros q;
  DelegadoDeSelecaoSeguro d(q.agendar());
  std::vector<std::unique_ptr<Peca>> ps;
  for (int i = 0; i < 50; ++i) ps.push_back(std::make_unique<Peca>(std::string(1, char('A' + i % 26)), MedidaDaPeca{0, double(i)}));
  for (auto& p : ps) d.adicionar(p.get());
  Peca nova("n", std::nullopt);
  for (auto& p : ps) p->medidas = 0;
  d.adicionar(&nova);
  for (auto& p : ps) EXPECT_EQ(p->medidas, 0);
  EXPECT_EQ(static_cast<Peca*>(d.pecas().back()), &nova);
  nova.m = MedidaDaPeca{0, 10.5};
  q.quadro();
  // Among pieces in order, its place is searched: none measured twice,
  // and far fewer than all of them.
  int medidas = 0;
  for (auto& p : ps) {
    EXPECT_LE(p->medidas, 1);
    medidas += p->medidas;
  }
  EXPECT_LE(medidas, 8);
  EXPECT_EQ(static_cast<Peca*>(d.pecas()[11]), &nova);
  EXPECT_FALSE(d.ordemPendente());
}

TEST(SelecaoSegura, VariasPecasSemMedidaEntramNosSeusLugaresEUmaQuePerdeuAMedidaReordenaTudo) {
  Quadros q;
  DelegadoDeSelecaoSeguro d(q.agendar());
  Peca a("a", MedidaDaPeca{0, 10}), c("c", MedidaDaPeca{0, 30}), e("e", MedidaDaPeca{0, 50});
  Peca b("b", std::nullopt), dd("d", std::nullopt), f("f", std::nullopt);
  for (Peca* p : {&a, &c, &e, &f, &dd, &b}) d.adicionar(p);
  EXPECT_EQ(ordem(d), "acefdb");
  b.m = MedidaDaPeca{0, 20};
  dd.m = MedidaDaPeca{0, 40};
  f.m = MedidaDaPeca{5, 50}; // the same line as e, to its right
  q.quadro();
  EXPECT_EQ(ordem(d), "abcdef");
  EXPECT_FALSE(d.ordemPendente());

  // A piece laid out loses its measure (hidden), and the layout moves on:
  // a new piece that crosses it has the whole list sorted once all measure.
  c.m = std::nullopt;
  a.m = MedidaDaPeca{0, 45};
  Peca g("g", MedidaDaPeca{0, 25});
  d.adicionar(&g);
  EXPECT_TRUE(d.ordemPendente());
  q.quadro();
  EXPECT_TRUE(d.ordemPendente()) << "waits for the piece without a measure";
  c.m = MedidaDaPeca{0, 30};
  q.quadro();
  EXPECT_EQ(ordem(d), "bgcdaef");
  EXPECT_FALSE(d.ordemPendente());
}

TEST(SelecaoSegura, UmaPecaMedidaEntraNoSeuLugarEAoFimMedeSoAUltima) {
  struct Caso {
    double y;
    std::size_t lugar;
    int medidasDasOutras;
  };
  // At the end, as a streamed answer grows: one measure, the last piece's.
  // Higher up: the pieces below it and the first above.
  for (const Caso& caso : {Caso{100, 50, 1}, Caso{10.5, 11, 40}, Caso{-1, 0, 50}, Caso{49, 50, 1}}) {
    Quadros q;
    DelegadoDeSelecaoSeguro d(q.agendar());
    std::vector<std::unique_ptr<Peca>> ps;
    for (int i = 0; i < 50; ++i) ps.push_back(std::make_unique<Peca>("p", MedidaDaPeca{0, double(i)}));
    for (auto& p : ps) d.adicionar(p.get());
    for (auto& p : ps) p->medidas = 0;
    Peca nova("n", MedidaDaPeca{0, caso.y});
    d.adicionar(&nova);
    int medidas = 0;
    for (auto& p : ps) medidas += p->medidas;
    EXPECT_EQ(medidas, caso.medidasDasOutras) << caso.y;
    EXPECT_EQ(static_cast<Peca*>(d.pecas()[caso.lugar]), &nova) << caso.y;
    EXPECT_FALSE(d.ordemPendente()) << caso.y;
  }
}
