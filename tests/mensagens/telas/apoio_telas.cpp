#include "tests/mensagens/telas/apoio_telas.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <stdexcept>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace teste {

void CaixaNaTela::SetUpTestSuite() {
  // A private bus with no secret service: the store's key lives in its side file.
  barramento = subirBarramentoPrivado();
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
}

void CaixaNaTela::TearDownTestSuite() { descerBarramentoPrivado(barramento); }

nlohmann::json CaixaNaTela::contasDaCaixa() const {
  return nlohmann::json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}}});
}

void CaixaNaTela::SetUp() {
  EstadoTeste::SetUp();
  static int vez = 0;
  conta = prefixoDaConta() + std::to_string(++vez);
  zerezi::Idioma::aplicar("pt");
  caixa = &servico.atenderMensagens();
  caixa->agora = agora(); // sent messages come after the stored ones
  caixa->contas = contasDaCaixa().dump();
  prepararServico();
  endereco = servico.endereco();
  zerezi::ContextoDaContaApi::definirLeitor([this] {
    if (conta.empty()) return zerezi::ContaEmUso{};
    return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
  });
  zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
    if (conta.empty()) co_return std::nullopt;
    co_return zerezi::MensagensApi::Credencial{endereco, "chave-da-conta"};
  });
  base::rodar(mensagens().carregar());
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const auto [largura, altura] = tamanhoDaJanela();
  gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
}

void CaixaNaTela::TearDown() {
  antesDeFecharAJanela();
  if (janela) gtk_widget_destroy(janela);
  janela = nullptr;
  esvaziar();
  depoisDeFecharAJanela();
  mensagens().parar();
  mensagens().instalar({});
  conta.clear();
  esvaziar();
  base::rodar(zerezi::BancoMensagens::fechar());
  zerezi::MensagensApi::esquecer();
  zerezi::MensagensApi::usar({});
  zerezi::ContextoDaContaApi::definirLeitor({});
  EstadoTeste::TearDown();
}

zerezi::MensagensEstado& CaixaNaTela::mensagens() { return zerezi::MensagensEstado::instance(); }

std::shared_ptr<zerezi::BancoMensagens> CaixaNaTela::banco() {
  auto b = base::rodar(mensagens().banco());
  if (!b) throw std::runtime_error("sem banco");
  return b;
}

zerezi::MensagemMsg CaixaNaTela::guardarMensagem(const std::string& conversa, const std::string& id, std::int64_t ts,
                                                 bool minha, const std::string& texto, bool interna) {
  zerezi::MensagemMsg m;
  m.contaId = "whatsapp:1";
  m.conversaId = conversa;
  m.id = id;
  m.ts = ts;
  m.minha = minha;
  m.interna = interna;
  m.texto = texto;
  m.origem = interna ? "nota" : (minha ? "app" : "webhook");
  base::rodar(banco()->gravarMensagem(m, "u1"));
  return m;
}

GtkWidget* CaixaNaTela::w(const std::string& nome) const { return achar(janela, nome); }

bool CaixaNaTela::visivel(const std::string& nome) const {
  GtkWidget* x = w(nome);
  return x && gtk_widget_is_visible(x);
}

bool CaixaNaTela::avisou(const std::string& texto) const { return mostraAviso(janela, texto); }

std::vector<std::string> CaixaNaTela::baloes() const {
  std::vector<std::string> r;
  GtkWidget* fio = w("mensagens-fio");
  if (!fio) return r;
  for (GtkWidget* b : todos(fio, [](GtkWidget* x) {
         const std::string n = gtk_widget_get_name(x);
         return n == "conversa-texto" || n == "nota-texto";
       }))
    r.push_back(textoDe(b));
  return r;
}

CaixaComPilha::CaixaComPilha() = default;
CaixaComPilha::~CaixaComPilha() = default;

void CaixaComPilha::SetUp() {
  CaixaNaTela::SetUp();
  pilha = std::make_unique<zerezi::PilhaDePaginas>();
  gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
  zerezi::Navegador::definirRaiz(pilha.get());
  GtkWidget* fundo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(fundo, "pagina-de-fundo");
  pilha->empilhar(fundo);
  gtk_widget_show_all(janela);
}

void CaixaComPilha::antesDeFecharAJanela() { zerezi::Navegador::definirRaiz(nullptr); }

void CaixaComPilha::depoisDeFecharAJanela() { pilha.reset(); }

std::string CaixaNaTela::nomeNoCabecalho() const {
  return textoDe(achar(w("mensagens-cabecalho"), "mensagens-conversa-nome"));
}

} // namespace teste
