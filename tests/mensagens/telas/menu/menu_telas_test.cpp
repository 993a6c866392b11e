// The customer conversation menu's service actions reaching the account
// service, the people of an inbox, the accounts-and-team sheet and the
// 30-day report, over a real store and the fake service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/abrir_janela_flutuante.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/perfil_visitante_site.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "mensagens/telas/equipe_da_caixa.hpp"
#include "mensagens/telas/menu_conversa_cliente.hpp"
#include "mensagens/telas/relatorio_de_mensagens.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace menu_telas_teste {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const std::string kSite = "site:w0123456789abcdef";
const std::string kNumero = "5511987654321";

class TelasDoMenu : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "m"; }
  json contasDaCaixa() const override {
    return json::array({
        {{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"apelido", "Loja"}, {"papel", "dono"}},
        {{"id", kSite}, {"canal", "site"}, {"papel", "responder"}},
        {{"id", "whatsapp:2"}, {"canal", "whatsapp"}, {"papel", "ver"}, {"pessoas", 3}, {"dono", {{"nome", "Bia"}}}},
    });
  }
  std::pair<int, int> tamanhoDaJanela() const override { return {1000, 760}; }

  void SetUp() override {
    CaixaNaTela::SetUp();
    ASSERT_EQ(mensagens().contas().size(), 3u);

    navegador = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    zerezi::Navegador::definirRaiz(navegador.get());
    raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(raiz, "tela-de-teste");
    navegador->empilhar(raiz);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
  }

  void antesDeFecharAJanela() override {
    for (GtkWidget* m : abertos("menu-com-secoes")) gtk_menu_shell_deactivate(GTK_MENU_SHELL(m));
  }
  void depoisDeFecharAJanela() override {
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    zerezi::AtendenteEstado::instance().limpar();
    zerezi::abridorDeJanelaDeMensagens() = {};
  }

  base::Ouvivel* aplicativo() { return &zerezi::nucleo(*estado); }

  void contas(const json& lista) { caixa->contas = lista.dump(); }

  // Another account signs in; the application state tells its listeners.
  void trocarDeConta(std::string nova) {
    conta = std::move(nova);
    zerezi::nucleo(*estado).notifyListeners();
    teste::girar(30ms);
  }


  zerezi::ConversaMsg conversa(const std::string& contaId, const std::string& id, std::int64_t naoLidas = 0,
                               const std::string& estado = "aberta") {
    zerezi::ConversaMsg c;
    c.contaId = contaId;
    c.id = id;
    c.ultimoEm = c.ultimaEntradaEm = static_cast<std::int64_t>(std::time(nullptr));
    c.naoLidas = naoLidas;
    c.estado = estado;
    c.nomePerfil = "Ana Cliente";
    return c;
  }

  // Every shown widget named `nome` in every window, menus included.
  static std::vector<GtkWidget*> abertos(const std::string& nome) {
    std::vector<GtkWidget*> r;
    GList* lista = gtk_window_list_toplevels();
    for (GList* l = lista; l; l = l->next) {
      auto* w = GTK_WIDGET(l->data);
      if (!gtk_widget_get_visible(w)) continue;
      for (GtkWidget* c : teste::todos(w, [&](GtkWidget* x) { return nome == gtk_widget_get_name(x); }))
        if (gtk_widget_is_visible(c)) r.push_back(c);
    }
    g_list_free(lista);
    return r;
  }
  static GtkWidget* aberto(const std::string& nome) {
    auto r = abertos(nome);
    return r.empty() ? nullptr : r.front();
  }
  static GtkWidget* esperar(const std::string& nome) {
    GtkWidget* w = nullptr;
    teste::esperarAte([&] { return (w = aberto(nome)) != nullptr; }, 30s);
    return w;
  }

  // Picks `item` in the open menu.
  static void escolher(const std::string& item) {
    GtkWidget* i = nullptr;
    GtkWidget* menu = nullptr;
    teste::esperarAte(
        [&] {
          for (GtkWidget* m : abertos("menu-com-secoes"))
            if ((i = teste::achar(m, item))) {
              menu = m;
              return true;
            }
          return false;
        },
        30s);
    ASSERT_NE(i, nullptr) << item;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), i, TRUE);
    teste::girar(30ms);
  }
  // The entry names of the open menu.
  static std::vector<std::string> entradas() {
    std::vector<std::string> r;
    GtkWidget* menu = esperar("menu-com-secoes");
    if (!menu) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = filhos; l; l = l->next) r.emplace_back(gtk_widget_get_name(GTK_WIDGET(l->data)));
    g_list_free(filhos);
    return r;
  }
  static void clicar(const std::string& nome) {
    GtkWidget* b = esperar(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(30ms);
  }
  static void digitar(const std::string& nome, const std::string& texto) {
    GtkWidget* campo = esperar(nome);
    ASSERT_NE(campo, nullptr) << nome;
    gtk_entry_set_text(GTK_ENTRY(campo), texto.c_str());
  }

  // Opens the menu over the test's screen and lets it run on the loop.
  std::shared_ptr<bool> abrirMenu(const zerezi::ConversaMsg& c) {
    auto terminou = std::make_shared<bool>(false);
    auto tarefa = [](GtkWidget* r, zerezi::ConversaMsg c, std::shared_ptr<bool> fim,
                     std::shared_ptr<int> aberturas) -> base::Tarefa<void> {
      auto menu = zerezi::mostrarMenuConversaCliente(r, zerezi::largura::Ponto{40, 40}, std::move(c),
                                                     [aberturas] { ++*aberturas; });
      co_await std::move(menu);
      *fim = true;
    };
    base::disparar(tarefa(raiz, c, terminou, aberturas), "menu de teste");
    return terminou;
  }

  std::vector<fakes::PedidoAoServico> pedidos(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }
  std::optional<json> corpo(const std::string& metodo, const std::string& caminho) const {
    auto r = pedidos(metodo, caminho);
    if (r.empty()) return std::nullopt;
    return json::parse(r.back().corpo, nullptr, false);
  }
  bool esperarPedido(const std::string& metodo, const std::string& caminho, std::size_t quantos = 1) const {
    return teste::esperarAte([&] { return pedidos(metodo, caminho).size() >= quantos; }, 30s);
  }
  bool avisou(const std::string& texto) const {
    return teste::esperarAte([&] { return teste::mostraAviso(janela, texto); }, 30s);
  }
  static std::string texto(const std::string& nome) { return teste::textoDe(aberto(nome)); }
  static std::string areaDeTransferencia() {
    gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string r = t ? t : "";
    g_free(t);
    return r;
  }

  GtkWidget* raiz = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> navegador;
  std::shared_ptr<int> aberturas = std::make_shared<int>(0);
};

const std::string kAtribuir = "/zu/mensagens/conta/whatsapp:1/conversa/" + kNumero + "/atribuir";
const std::string kEtiquetas = "/zu/mensagens/atendente/conta/whatsapp:1/conversa/" + kNumero + "/etiquetas";
const std::string kRotaDoSite = "/zu/mensagens/site/w0123456789abcdef/conversa/v1";
const std::string kTransferencias = "/zu/mensagens/site/w0123456789abcdef/transferencias";

TEST_F(TelasDoMenu, AcoesDeAtendimentoChegamAoServicoComOCorpoCerto) {
  servico.pessoasNasMensagens("whatsapp:1",
                              R"([{"id":"u1","nome":"Dona","papel":"dono"},{"user_id":"u7","name":"Caio","papel":"responder"},
                                  {"id":"u8","nome":"Vera","papel":"ver"}])",
                              "[]", "dono");
  servico.responder("POST", kAtribuir, [](const fakes::PedidoAoServico& p) -> fakes::RespostaDoServico {
    const json c = json::parse(p.corpo);
    const std::string para = c.value("user_id", "");
    return {200, json{{"ok", true}, {"para", para.empty() ? json() : json(para)}}.dump()};
  });
  servico.responder("PUT", kEtiquetas, fakes::RespostaDoServico{200, R"({"ok":true})"});
  servico.responder("GET", kTransferencias,
                    fakes::RespostaDoServico{200, R"({"departamentos":[{"id":"d1","nome":"Vendas"},7],
                                                     "agentes":[{"id":"a1","nome":"Robô"}],
                                                     "pessoas":[{"user_id":"p2","nome":"Rui","papel":"administrar"},
                                                                {"id":"p3","nome":"Leo","papel":"ver"}]})"});
  servico.responder("POST", kRotaDoSite, fakes::RespostaDoServico{200, R"({"ok":true})"});

  const auto wa = conversa("whatsapp:1", kNumero);
  const auto site = conversa(kSite, "v1");
  const auto concluida = conversa(kSite, "v1", 0, "concluida");
  struct Caso {
    const char* nome;
    zerezi::ConversaMsg conversa;
    std::string entrada;
    std::function<void()> escolha; // what the person does after the entry
    std::string metodo, caminho;
    json esperado;
  } casos[] = {
      {"atribuir a uma pessoa", wa, "cliente-menu-atribuir", [] { escolher("cliente-menu-destino-1"); }, "POST",
       kAtribuir, {{"user_id", "u7"}}},
      {"tirar a atribuição", wa, "cliente-menu-atribuir", [] { escolher("cliente-menu-destino-2"); }, "POST", kAtribuir,
       {{"user_id", ""}}},
      {"etiquetas repetidas e vazias", wa, "cliente-menu-etiquetas",
       [] {
         digitar("cliente-menu-campo-etiquetas", " vip, novo,vip , ,");
         clicar("cliente-menu-etiquetas-salvar");
       },
       "PUT", kEtiquetas, {{"etiquetas", {"vip", "novo"}}}},
      {"etiquetas só com vírgulas", wa, "cliente-menu-etiquetas",
       [] {
         digitar("cliente-menu-campo-etiquetas", " , ,");
         clicar("cliente-menu-etiquetas-salvar");
       },
       "PUT", kEtiquetas, {{"etiquetas", json::array()}}},
      {"transferir a um departamento", site, "cliente-menu-transferir", [] { escolher("cliente-menu-destino-0"); },
       "POST", kRotaDoSite, {{"acao", "transferir"}, {"departamento", "d1"}}},
      {"transferir a uma pessoa", site, "cliente-menu-transferir", [] { escolher("cliente-menu-destino-2"); }, "POST",
       kRotaDoSite, {{"acao", "transferir"}, {"pessoa", "p2"}}},
      {"atribuir no site gerenciado", site, "cliente-menu-atribuir", [] { escolher("cliente-menu-destino-0"); },
       "POST", kRotaDoSite, {{"acao", "transferir"}, {"pessoa", "p2"}}},
      {"concluir sem resposta", site, "cliente-menu-concluir", [] { escolher("cliente-menu-motivo-sem_resposta"); },
       "POST", kRotaDoSite, {{"acao", "concluir"}, {"motivo", "sem_resposta"}}},
      {"reabrir", concluida, "cliente-menu-reabrir", [] {}, "POST", kRotaDoSite, {{"acao", "reabrir"}}},
      {"bloquear", site, "cliente-menu-spam", [] { clicar("cliente-menu-spam-bloquear"); }, "POST", kRotaDoSite,
       {{"acao", "spam"}, {"motivo", "spam"}}},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto antes = pedidos(c.metodo, c.caminho).size();
    auto fim = abrirMenu(c.conversa);
    escolher(c.entrada);
    c.escolha();
    ASSERT_TRUE(esperarPedido(c.metodo, c.caminho, antes + 1));
    EXPECT_EQ(corpo(c.metodo, c.caminho), c.esperado);
    EXPECT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  }
}

TEST_F(TelasDoMenu, EscolhasOferecidasEOQueFicaNaCaixaDepois) {
  servico.pessoasNasMensagens("whatsapp:1",
                              R"([{"id":"u1","nome":"Dona","papel":"dono"},{"user_id":"u7","name":"Caio","papel":"responder"},
                                  {"id":"u8","nome":"Vera","papel":"ver"}, "solto"])",
                              "[]", "dono");
  servico.responder("POST", kAtribuir, [](const fakes::PedidoAoServico& p) -> fakes::RespostaDoServico {
    const std::string para = json::parse(p.corpo).value("user_id", "");
    return {200, json{{"ok", true}, {"para", para.empty() ? json() : json(para)}}.dump()};
  });
  servico.responder("PUT", kEtiquetas, fakes::RespostaDoServico{200, R"({"ok":true})"});
  const auto wa = conversa("whatsapp:1", kNumero);

  // People who only see are not offered; nobody is the last choice.
  auto fim = abrirMenu(wa);
  escolher("cliente-menu-atribuir");
  ASSERT_TRUE(esperarPedido("GET", "/zu/mensagens/conta/whatsapp:1/pessoas"));
  EXPECT_EQ(entradas(), (std::vector<std::string>{"cliente-menu-destino-0", "cliente-menu-destino-1",
                                                  "cliente-menu-destino-2"}));
  escolher("cliente-menu-destino-1");
  ASSERT_TRUE(teste::esperarAte([&] { return mensagens().atribuidaA("whatsapp:1", kNumero).has_value(); }, 30s));
  EXPECT_EQ(mensagens().atribuidaA("whatsapp:1", kNumero)->json(), nlohmann::ordered_json("u7"));
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));

  // A null "para" removes the assignment here.
  fim = abrirMenu(wa);
  escolher("cliente-menu-atribuir");
  escolher("cliente-menu-destino-2");
  EXPECT_TRUE(teste::esperarAte([&] { return !mensagens().atribuidaA("whatsapp:1", kNumero).has_value(); }, 30s));
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));

  // The labels dialog starts with the current ones and the attendant keeps the new ones.
  fim = abrirMenu(wa);
  escolher("cliente-menu-etiquetas");
  digitar("cliente-menu-campo-etiquetas", "vip, novo");
  gtk_widget_activate(aberto("cliente-menu-campo-etiquetas")); // Enter saves
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        return zerezi::AtendenteEstado::instance().etiquetas("whatsapp:1", kNumero) ==
               std::vector<std::string>{"vip", "novo"};
      },
      30s));
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  fim = abrirMenu(wa);
  escolher("cliente-menu-etiquetas");
  GtkWidget* campo = esperar("cliente-menu-campo-etiquetas");
  ASSERT_NE(campo, nullptr);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "vip, novo");
  const auto puts = pedidos("PUT", kEtiquetas).size();
  clicar("cliente-menu-etiquetas-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_EQ(pedidos("PUT", kEtiquetas).size(), puts) << "cancelled: nothing sent";
}

TEST_F(TelasDoMenu, CancelarOuListaVaziaNaoPedeNada) {
  servico.responder("GET", kTransferencias, fakes::RespostaDoServico{200, R"({"pessoas":[]})"});
  const auto site = conversa(kSite, "v1");

  auto fim = abrirMenu(site);
  escolher("cliente-menu-spam");
  clicar("cliente-menu-spam-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));

  fim = abrirMenu(site);
  escolher("cliente-menu-transferir");
  EXPECT_TRUE(avisou("Nenhum destino disponível."));
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_EQ(aberto("menu-com-secoes"), nullptr);
  EXPECT_TRUE(pedidos("POST", kRotaDoSite).empty());
}

TEST_F(TelasDoMenu, SemPapelDeRespostaRecusaComNaoFoiPossivelSalvar) {
  servico.pessoasNasMensagens("whatsapp:1", R"([{"id":"u7","nome":"Caio","papel":"responder"}])", "[]", "dono");
  auto fim = abrirMenu(conversa("whatsapp:1", kNumero));
  escolher("cliente-menu-atribuir");
  ASSERT_NE(esperar("cliente-menu-destino-0"), nullptr);
  // The role is taken away while the person chooses.
  contas(json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "ver"}}}));
  base::rodar(mensagens().carregar());
  escolher("cliente-menu-destino-0");
  EXPECT_TRUE(avisou("Não foi possível salvar"));
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_TRUE(pedidos("POST", kAtribuir).empty());
}

TEST_F(TelasDoMenu, ATrocaDeContaComOMenuAbertoCancelaAEscolha) {
  auto fim = abrirMenu(conversa("whatsapp:1", kNumero));
  ASSERT_NE(esperar("cliente-menu-atribuir"), nullptr);
  trocarDeConta("outra");
  escolher("cliente-menu-atribuir");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_TRUE(pedidos("GET", "/zu/mensagens/conta/whatsapp:1/pessoas").empty());
  EXPECT_EQ(aberto("menu-com-secoes"), nullptr);

  // Without a signed-in account nothing shows at all.
  trocarDeConta("");
  fim = abrirMenu(conversa("whatsapp:1", kNumero));
  EXPECT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_EQ(aberto("menu-com-secoes"), nullptr);
}

TEST_F(TelasDoMenu, AbrirMarcasDeLeituraECopiaDoTelefone) {
  auto c = conversa("whatsapp:1", kNumero, 2);
  base::rodar(banco()->gravarConversa(c));

  auto fim = abrirMenu(c);
  escolher("cliente-menu-abrir");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_EQ(*aberturas, 1);

  fim = abrirMenu(c);
  escolher("cliente-menu-lida");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  auto lida = base::rodar(banco()->conversa("whatsapp:1", kNumero));
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ(lida->naoLidas, 0);

  fim = abrirMenu(*lida);
  escolher("cliente-menu-nao-lida");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_GE(base::rodar(banco()->conversa("whatsapp:1", kNumero))->naoLidas, 1);

  fim = abrirMenu(c);
  escolher("cliente-menu-telefone");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
  EXPECT_EQ(areaDeTransferencia(), "+" + kNumero);

  // A visitor's own e-mail and phone win over the conversation id.
  auto visitante = conversa("whatsapp:1", kNumero);
  zerezi::PerfilVisitanteSite perfil;
  perfil.email = "ana@exemplo.com";
  perfil.telefone = "+55 11 4000-1234";
  visitante.perfilVisitante = perfil;
  for (const auto& [entrada, esperado] : {std::pair{"cliente-menu-email", perfil.email},
                                          std::pair{"cliente-menu-telefone", perfil.telefone}}) {
    fim = abrirMenu(visitante);
    escolher(entrada);
    ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
    EXPECT_EQ(areaDeTransferencia(), esperado) << entrada;
  }
}

TEST_F(TelasDoMenu, UmaJanelaQueNaoAbreDizPorque) {
  std::vector<std::string> pedidasAoAbridor;
  auto resultado = std::make_shared<zerezi::ResultadoJanelaFlutuante>();
  zerezi::abridorDeJanelaDeMensagens() = [&pedidasAoAbridor, resultado](GtkWidget*, std::string conta,
                                                                       std::string conversa)
      -> base::Tarefa<zerezi::ResultadoJanelaFlutuante> {
    pedidasAoAbridor.push_back(conta + "|" + conversa);
    co_return *resultado;
  };
  const struct {
    zerezi::ResultadoJanelaFlutuante r;
    const char* aviso; // none when it opened
  } casos[] = {
      {zerezi::ResultadoJanelaFlutuante::abriu, nullptr},
      {zerezi::ResultadoJanelaFlutuante::jaAberta, "Esta conversa já está aberta em outra janela."},
      {zerezi::ResultadoJanelaFlutuante::limite, "Você pode manter até 2 conversas em janelas flutuantes."},
      {zerezi::ResultadoJanelaFlutuante::falhou, "Não consegui abrir esta conversa em outra janela."},
      {zerezi::ResultadoJanelaFlutuante::indisponivel, "Não consegui abrir esta conversa em outra janela."},
  };
  for (const auto& c : casos) {
    *resultado = c.r;
    auto fim = abrirMenu(conversa("whatsapp:1", kNumero));
    escolher("cliente-menu-janela");
    ASSERT_TRUE(teste::esperarAte([&] { return *fim; }, 30s));
    if (c.aviso) {
      EXPECT_TRUE(avisou(c.aviso)) << c.aviso;
    } else {
      EXPECT_FALSE(teste::mostraAviso(janela, "Não consegui abrir esta conversa em outra janela."));
    }
  }
  EXPECT_EQ(pedidasAoAbridor.size(), std::size(casos));
  EXPECT_EQ(pedidasAoAbridor.front(), "whatsapp:1|" + kNumero);
  zerezi::abridorDeJanelaDeMensagens() = {};
}

// ---- the people of an inbox ----

const char* kPessoas = R"([{"id":"u1","nome":"Dona","papel":"dono"},{"id":"u7","nome":"caio","papel":"responder"},
                            {"id":"u9","nome":"","papel":"ver"}])";

GtkWidget* mostrarPessoas(GtkWidget* raiz, const std::string& id, base::Ouvivel* app) {
  const auto* c = zerezi::MensagensEstado::instance().contaMensageiro(id);
  if (!c) return nullptr;
  GtkWidget* w = zerezi::PessoasDaCaixa(*c, app);
  gtk_box_pack_start(GTK_BOX(raiz), w, TRUE, TRUE, 0);
  gtk_widget_show_all(w);
  return w;
}

std::string avatar(GtkWidget* linha) { return teste::textoDe(teste::achar(linha, "mensagens-pessoa-avatar")); }

TEST_F(TelasDoMenu, PessoasCarregaMudaPapelAdicionaETira) {
  servico.pessoasNasMensagens("whatsapp:1", kPessoas, R"([{"id":"u5","nome":"Lia"}])", "dono");
  ASSERT_NE(mostrarPessoas(raiz, "whatsapp:1", aplicativo()), nullptr);
  ASSERT_NE(esperar("mensagens-pessoa-u7"), nullptr);
  EXPECT_EQ(texto("mensagens-pessoas-titulo"), "Equipe da caixa · Loja");
  EXPECT_EQ(avatar(aberto("mensagens-pessoa-u7")), "C");
  EXPECT_EQ(avatar(aberto("mensagens-pessoa-u9")), "?");
  EXPECT_EQ(aberto("mensagens-pessoa-menu-u1"), nullptr) << "nobody changes the owner";
  EXPECT_EQ(teste::textoDe(teste::achar(aberto("mensagens-pessoa-u9"), "mensagens-pessoa-papel")), "Só vê");
  EXPECT_TRUE(teste::controlesMalNomeados(raiz).empty());

  clicar("mensagens-pessoa-menu-u7");
  EXPECT_EQ(entradas(), (std::vector<std::string>{"mensagens-papel-ver", "mensagens-papel-responder",
                                                  "mensagens-papel-administrar", "mensagens-papel-tirar"}));
  escolher("mensagens-papel-administrar");
  ASSERT_TRUE(esperarPedido("POST", "/zu/mensagens/conta/whatsapp:1/pessoas"));
  EXPECT_EQ(corpo("POST", "/zu/mensagens/conta/whatsapp:1/pessoas"), (json{{"user_id", "u7"}, {"papel", "administrar"}}));
  EXPECT_TRUE(teste::esperarAte(
      [&] { return teste::textoDe(teste::achar(aberto("mensagens-pessoa-u7"), "mensagens-pessoa-papel")) == "Administra"; },
      30s));

  clicar("mensagens-adicionar-pessoa");
  clicar("mensagens-candidato-u5");
  ASSERT_TRUE(esperarPedido("POST", "/zu/mensagens/conta/whatsapp:1/pessoas", 2));
  EXPECT_EQ(corpo("POST", "/zu/mensagens/conta/whatsapp:1/pessoas"), (json{{"user_id", "u5"}, {"papel", "responder"}}));
  EXPECT_NE(esperar("mensagens-pessoa-u5"), nullptr);

  clicar("mensagens-pessoa-menu-u9");
  escolher("mensagens-papel-tirar");
  ASSERT_TRUE(esperarPedido("DELETE", "/zu/mensagens/conta/whatsapp:1/pessoas/u9"));
  EXPECT_TRUE(teste::esperarAte([&] { return aberto("mensagens-pessoa-u9") == nullptr; }, 30s));

  clicar("mensagens-adicionar-pessoa");
  EXPECT_NE(esperar("mensagens-candidato-u9"), nullptr) << "the one taken out is a candidate again";
  EXPECT_EQ(aberto("mensagens-candidato-u5"), nullptr);
  clicar("mensagens-adicionar-cancelar");
}

TEST_F(TelasDoMenu, QuemAdministraNaoDaAdministraEQuemSoVeNaoMuda) {
  servico.pessoasNasMensagens("whatsapp:1", kPessoas, "[]", "administrar");
  servico.pessoasNasMensagens("whatsapp:2", kPessoas, "[]", "ver");
  mostrarPessoas(raiz, "whatsapp:1", aplicativo());
  clicar("mensagens-pessoa-menu-u7");
  EXPECT_EQ(entradas(), (std::vector<std::string>{"mensagens-papel-ver", "mensagens-papel-responder",
                                                  "mensagens-papel-tirar"}));
  for (GtkWidget* m : abertos("menu-com-secoes")) gtk_menu_shell_deactivate(GTK_MENU_SHELL(m));
  // Everyone of the team is in already: the choice says so.
  clicar("mensagens-adicionar-pessoa");
  ASSERT_NE(esperar("mensagens-sem-candidatos"), nullptr);
  clicar("mensagens-adicionar-cancelar");
  zerezi::gtk::esvaziar(raiz);

  mostrarPessoas(raiz, "whatsapp:2", aplicativo());
  ASSERT_NE(esperar("mensagens-pessoa-u7"), nullptr);
  EXPECT_EQ(aberto("mensagens-pessoa-menu-u7"), nullptr);
  EXPECT_EQ(aberto("mensagens-adicionar-pessoa"), nullptr);
}

TEST_F(TelasDoMenu, FalhaAoCarregarAsPessoasViraALinhaDeErro) {
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas",
                    fakes::RespostaDoServico{500, R"({"error":{"type":"x","message":"A caixa não respondeu."}})"});
  mostrarPessoas(raiz, "whatsapp:1", aplicativo());
  ASSERT_NE(esperar("mensagens-pessoas-erro"), nullptr);
  EXPECT_EQ(texto("mensagens-pessoas-erro"), "A caixa não respondeu.");
  EXPECT_EQ(aberto("mensagens-pessoas-carregando"), nullptr);
}

TEST_F(TelasDoMenu, CaixaDaPonteSemAparelhoConhecidoRecusaSemPedir) {
  contas(json::array({{{"id", "site:cw.2.3"}, {"canal", "site"}, {"bridge_chatwoot", true}, {"papel", "dono"}}}));
  base::rodar(mensagens().carregar());
  ASSERT_TRUE(mensagens().aparelho().empty());
  mostrarPessoas(raiz, "site:cw.2.3", aplicativo());
  ASSERT_NE(esperar("mensagens-pessoas-erro"), nullptr);
  EXPECT_EQ(texto("mensagens-pessoas-erro"), "Não foi possível salvar");
  EXPECT_TRUE(pedidos("GET", "/zu/mensagens/conta/site:cw.2.3/pessoas").empty());
}

TEST_F(TelasDoMenu, ATrocaDeContaEncerraALista_EODialogoAberto) {
  servico.pessoasNasMensagens("whatsapp:1", kPessoas, R"([{"id":"u5","nome":"Lia"}])", "dono");
  mostrarPessoas(raiz, "whatsapp:1", aplicativo());
  clicar("mensagens-adicionar-pessoa");
  ASSERT_NE(esperar("mensagens-candidato-u5"), nullptr);
  const std::string antes = conta;

  trocarDeConta("outra");
  EXPECT_TRUE(teste::esperarAte([&] { return abertos("mensagens-sessao-encerrada").size() == 2; }, 30s))
      << "the list and the dialog both show the session-ended text";
  EXPECT_EQ(texto("mensagens-sessao-encerrada"), "Entre na sua conta Zerezi para usar Mensagens.");
  EXPECT_EQ(aberto("mensagens-pessoa-u7"), nullptr);
  EXPECT_EQ(aberto("mensagens-candidato-u5"), nullptr);
  clicar("mensagens-dialogo-fechar");
  EXPECT_TRUE(teste::esperarAte([&] { return aberto("mensagens-adicionar-dialogo") == nullptr; }, 30s));

  // Coming back to the first account does not bring the old screen back.
  trocarDeConta(antes);
  EXPECT_NE(aberto("mensagens-sessao-encerrada"), nullptr);
  EXPECT_EQ(aberto("mensagens-pessoa-u7"), nullptr);
  EXPECT_TRUE(pedidos("POST", "/zu/mensagens/conta/whatsapp:1/pessoas").empty());
}

// ---- the accounts-and-team sheet and the report ----

GtkWidget* mostrarContas(GtkWidget* raiz, base::Ouvivel* app) {
  GtkWidget* w = zerezi::ContasEEquipe(app);
  gtk_box_pack_start(GTK_BOX(raiz), w, TRUE, TRUE, 0);
  gtk_widget_show_all(w);
  return w;
}

std::vector<std::string> figuras(GtkWidget* relatorio) {
  std::vector<std::string> r;
  for (const char* n : {"mensagens-relatorio-recebidas", "mensagens-relatorio-enviadas", "mensagens-relatorio-ia",
                        "mensagens-relatorio-equipe"})
    r.push_back(teste::textoDe(teste::achar(teste::achar(relatorio, n), "mensagens-relatorio-valor")));
  return r;
}

TEST_F(TelasDoMenu, ContasMostramPapelDonoEPessoas) {
  mostrarContas(raiz, aplicativo());
  ASSERT_NE(esperar("mensagens-conta-whatsapp:1"), nullptr);
  EXPECT_EQ(aberto("mensagens-sair-whatsapp:1"), nullptr) << "the owner does not leave";
  EXPECT_NE(aberto("mensagens-renomear-whatsapp:1"), nullptr);
  EXPECT_EQ(texto("mensagens-equipe-whatsapp:1"), "Compartilhar com a equipe");
  EXPECT_EQ(teste::textoDe(teste::achar(aberto("mensagens-conta-whatsapp:1"), "mensagens-conta-detalhe")),
            "whatsapp · Dona da caixa");

  EXPECT_EQ(texto("mensagens-equipe-whatsapp:2"), "3 pessoas");
  EXPECT_EQ(aberto("mensagens-renomear-whatsapp:2"), nullptr) << "who only sees does not rename";
  EXPECT_NE(aberto("mensagens-sair-whatsapp:2"), nullptr);
  const std::string detalhe =
      teste::textoDe(teste::achar(aberto("mensagens-conta-whatsapp:2"), "mensagens-conta-detalhe"));
  EXPECT_NE(detalhe.find("Só vê · de Bia"), std::string::npos) << detalhe;
  EXPECT_NE(aberto("mensagens-conectar-meta"), nullptr);
  EXPECT_NE(aberto("mensagens-chat-do-site"), nullptr);
  EXPECT_NE(aberto("mensagens-relatorio"), nullptr) << "the user owns an account";
  EXPECT_TRUE(teste::controlesMalNomeados(raiz).empty());

  // The people button opens that inbox's people.
  servico.pessoasNasMensagens("whatsapp:2", kPessoas, "[]", "ver");
  clicar("mensagens-equipe-whatsapp:2");
  EXPECT_NE(esperar("mensagens-pessoa-u7"), nullptr);
}

TEST_F(TelasDoMenu, RelatorioMostraOsNumerosDoServico) {
  servico.relatorioNasMensagens(R"({"total":{"recebidas":12.7,"enviadas":3,"enviadas_ia":2,"enviadas_equipe":1}})");
  GtkWidget* r = zerezi::RelatorioDeMensagens();
  gtk_box_pack_start(GTK_BOX(raiz), r, FALSE, FALSE, 0);
  gtk_widget_show_all(r);
  EXPECT_EQ(figuras(r), (std::vector<std::string>{"0", "0", "0%", "0"})) << "zeros until the answer";
  ASSERT_TRUE(teste::esperarAte([&] { return figuras(r)[0] != "0"; }, 30s));
  EXPECT_EQ(figuras(r), (std::vector<std::string>{"12", "3", "67%", "1"}));
  const auto p = pedidos("GET", "/zu/mensagens/relatorio");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(fakes::camposDaConsulta(p[0].consulta)["dias"], "30");

  // A failed request keeps the zeros.
  servico.responder("GET", "/zu/mensagens/relatorio", fakes::RespostaDoServico{500, "{}"});
  GtkWidget* r2 = zerezi::RelatorioDeMensagens();
  gtk_box_pack_start(GTK_BOX(raiz), r2, FALSE, FALSE, 0);
  gtk_widget_show_all(r2);
  ASSERT_TRUE(esperarPedido("GET", "/zu/mensagens/relatorio", 2));
  teste::girar(100ms);
  EXPECT_EQ(figuras(r2), (std::vector<std::string>{"0", "0", "0%", "0"}));
}

TEST_F(TelasDoMenu, RenomearSoComTextoAparado) {
  servico.pessoasNasMensagens("whatsapp:1", "[]", "[]", "dono");
  mostrarContas(raiz, aplicativo());
  clicar("mensagens-renomear-whatsapp:1");
  GtkWidget* campo = esperar("mensagens-apelido");
  ASSERT_NE(campo, nullptr);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "Loja");
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(campo)), 60);
  digitar("mensagens-apelido", "   ");
  clicar("mensagens-renomear-salvar");
  teste::girar(100ms);
  EXPECT_TRUE(pedidos("PATCH", "/zu/mensagens/conta/whatsapp:1").empty()) << "blanks send nothing";

  clicar("mensagens-renomear-whatsapp:1");
  digitar("mensagens-apelido", "  Loja Centro ");
  contas(json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"apelido", "Loja Centro"}, {"papel", "dono"}}}));
  clicar("mensagens-renomear-salvar");
  ASSERT_TRUE(esperarPedido("PATCH", "/zu/mensagens/conta/whatsapp:1"));
  EXPECT_EQ(corpo("PATCH", "/zu/mensagens/conta/whatsapp:1"), (json{{"apelido", "Loja Centro"}}));
  EXPECT_TRUE(teste::esperarAte(
      [&] {
        return teste::textoDe(teste::achar(aberto("mensagens-conta-whatsapp:1"), "mensagens-conta-nome")) ==
               "Loja Centro";
      },
      30s))
      << "the accounts are reloaded and the sheet redrawn";
}

TEST_F(TelasDoMenu, SairSoApagaAsConversasDepoisQueOServicoConfirma) {
  auto c = conversa("whatsapp:2", "5511900000000");
  base::rodar(banco()->gravarConversa(c));
  const std::string saida = "/zu/mensagens/conta/whatsapp:2/pessoas/" + conta;
  servico.responder("DELETE", saida, fakes::RespostaDoServico{500, R"({"error":{"message":"Agora não."}})"});
  mostrarContas(raiz, aplicativo());
  clicar("mensagens-sair-whatsapp:2");
  EXPECT_EQ(teste::textoDe(teste::achar(esperar("mensagens-sair-dialogo"), "dialogo-titulo")), "Sair desta caixa?");
  clicar("mensagens-sair-confirmar");
  EXPECT_TRUE(avisou("Agora não."));
  EXPECT_TRUE(base::rodar(banco()->conversa("whatsapp:2", c.id)).has_value()) << "kept while the service refused";

  servico.responder("DELETE", saida, fakes::RespostaDoServico{200, R"({"ok":true})"});
  contas(json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}}}));
  clicar("mensagens-sair-whatsapp:2");
  clicar("mensagens-sair-confirmar");
  ASSERT_TRUE(esperarPedido("DELETE", saida, 2));
  EXPECT_TRUE(teste::esperarAte([&] { return !base::rodar(banco()->conversa("whatsapp:2", c.id)).has_value(); }, 30s));
  EXPECT_TRUE(teste::esperarAte([&] { return aberto("mensagens-conta-whatsapp:2") == nullptr; }, 30s));
}

TEST_F(TelasDoMenu, ContasDepoisDaTrocaDeContaMostramSoOTextoDeSessao) {
  mostrarContas(raiz, aplicativo());
  ASSERT_NE(esperar("mensagens-conta-whatsapp:1"), nullptr);
  clicar("mensagens-renomear-whatsapp:1");
  ASSERT_NE(esperar("mensagens-apelido"), nullptr);
  trocarDeConta("");
  EXPECT_TRUE(teste::esperarAte([&] { return abertos("mensagens-sessao-encerrada").size() == 2; }, 30s));
  EXPECT_EQ(aberto("mensagens-conta-whatsapp:1"), nullptr);
  EXPECT_EQ(aberto("mensagens-apelido"), nullptr);
  clicar("mensagens-dialogo-fechar");
  teste::girar(100ms);
  EXPECT_TRUE(pedidos("PATCH", "/zu/mensagens/conta/whatsapp:1").empty());
}

} // namespace
} // namespace menu_telas_teste
