// The sheet's state: the record as the service last gave it, the client it
// acts through, and the flow every change follows.
#include "ui/admin_account_sheet/ficha_conta.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/abas_de_registros.hpp"
#include "ui/admin_account_sheet/dialogos_da_ficha.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace ficha_conta {

namespace {

struct Ficha {
  Ficha(AppState& e, json d, const ZiVidu& c, std::function<void()> f)
      : estado(e), detalhe(std::move(d)), cliente(std::make_shared<const ZiVidu>(c)), aoFechar(std::move(f)) {}
  AppState& estado;
  json detalhe;
  std::shared_ptr<const ZiVidu> cliente;
  std::function<void()> aoFechar;
  Operacoes op;

  GtkWidget* raiz = nullptr;
  GtkWidget* topo = nullptr;   // holds the header
  GtkWidget* corpo = nullptr;  // the tabs, or the compact form
  GtkWidget* abas = nullptr;
  GtkWidget* paginas[4] = {}; // summary, usage, plan and access, actions
  std::optional<bool> compacta;
  // Re-reads are numbered: one that ends after a newer one was drawn is dropped.
  int releituras = 0;
  int desenhada = 0;
};

std::string idDe(const json& conta) { return texto(conta, "id"); }

GtkWidget* pagina(Ficha& f, int i) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  f.paginas[i] = caixa;
  return caixa;
}

GtkWidget* rotuloDaAba(const char* icone, const char* texto) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(c), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), gtk_label_new(texto), FALSE, FALSE, 0);
  gtk_widget_show_all(c);
  return c;
}

// Loaders run on a client of their own lifetime: a tab may still await one
// after the sheet was closed.
base::Tarefa<json> conversas(std::shared_ptr<const ZiVidu> c, std::string id, std::string q, int limite, int pagina,
                             std::string status) {
  auto t = c->adminConversas(std::move(id), std::move(q), limite, pagina, std::move(status));
  co_return co_await std::move(t);
}
base::Tarefa<json> historico(std::shared_ptr<const ZiVidu> c, std::string id, std::string q, int limite, int pagina,
                             std::string status) {
  auto t = c->adminHistoricoConta(std::move(id), std::move(q), limite, pagina, std::move(status));
  co_return co_await std::move(t);
}
base::Tarefa<json> faturas(std::shared_ptr<const ZiVidu> c, std::string id, std::string q, int limite, int pagina,
                           std::string status) {
  auto t = c->adminFaturasConta(std::move(id), std::move(q), limite, pagina, std::move(status));
  co_return co_await std::move(t);
}
base::Tarefa<json> comprovante(std::shared_ptr<const ZiVidu> c, std::string id, std::string fatura) {
  auto t = c->adminComprovanteConta(std::move(id), std::move(fatura));
  co_return co_await std::move(t);
}

void montarAbas(const std::shared_ptr<Ficha>& p) {
  Ficha& f = *p;
  f.abas = gtk_notebook_new();
  gtk_widget_set_name(f.abas, "ficha-abas");
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(f.abas), TRUE);
  std::weak_ptr<Ficha> fraca = p;
  // The id as the record holds it when the tab asks.
  auto id = [fraca] {
    auto p = fraca.lock();
    return p ? idDe(p->detalhe) : std::string();
  };
  auto cliente = f.cliente;
  auto carregador = [id, cliente](auto pedir) -> CarregarRegistros {
    return [id, cliente, pedir](std::string q, int limite, int pagina, std::string status) {
      return pedir(cliente, id(), std::move(q), limite, pagina, std::move(status));
    };
  };
  const json resumo = mapa(f.detalhe, "resumo_conversas");
  struct Aba {
    const char* nome;
    const char* icone;
    const char* texto;
    GtkWidget* corpo;
  };
  const Aba abas[] = {
      {"ficha-aba-1", "view-grid-symbolic", t("Resumo"), pagina(f, 0)},
      {"ficha-aba-2", "x-office-spreadsheet-symbolic", t("Uso"), pagina(f, 1)},
      {"ficha-aba-3", "starred-symbolic", t("Plano e acesso"), pagina(f, 2)},
      {"ficha-aba-4", "user-available-symbolic", t("Conversas"), AbaConversasAdmin(carregador(&conversas), &resumo)},
      {"ficha-aba-5", "emblem-documents-symbolic", t("Faturas"),
       AbaFaturasContaAdmin(carregador(&faturas),
                            [id, cliente](std::string fatura) { return comprovante(cliente, id(), std::move(fatura)); })},
      {"ficha-aba-6", "document-open-recent-symbolic", t("Histórico"), AbaHistoricoContaAdmin(carregador(&historico))},
      {"ficha-aba-7", "preferences-system-symbolic", t("Ações"), pagina(f, 3)},
  };
  for (const Aba& a : abas) {
    gtk_widget_set_name(a.corpo, a.nome);
    GtkWidget* r = rotuloDaAba(a.icone, a.texto);
    gtk_notebook_append_page(GTK_NOTEBOOK(f.abas), a.corpo, r);
    atk_object_set_name(gtk_widget_get_accessible(gtk_notebook_get_tab_label(GTK_NOTEBOOK(f.abas), a.corpo)), a.texto);
  }
  gtk_box_pack_start(GTK_BOX(f.corpo), f.abas, TRUE, TRUE, 0);
}

void encher(GtkWidget* lugar, GtkWidget* conteudo) {
  gtk::esvaziar(lugar);
  gtk_box_pack_start(GTK_BOX(lugar), conteudo, TRUE, TRUE, 0);
  gtk_widget_show_all(lugar);
}

// Everything built from the record, drawn again from the current one; the
// record tabs and the chosen tab stay.
void desenhar(const std::shared_ptr<Ficha>& p) {
  Ficha& f = *p;
  const bool compacta = f.detalhe.is_object() && f.detalhe.contains("__legacy") &&
                        f.detalhe["__legacy"].is_boolean() && f.detalhe["__legacy"].get<bool>();
  if (f.compacta != compacta) {
    gtk::esvaziar(f.topo);
    gtk::esvaziar(f.corpo);
    f.abas = nullptr;
    f.compacta = compacta;
    if (!compacta) montarAbas(p);
  }
  if (compacta) {
    encher(f.corpo, fichaCompacta(f.detalhe, f.op));
    return;
  }
  encher(f.topo, cabecalho(f.detalhe, f.op));
  encher(f.paginas[0], abaResumo(f.detalhe));
  encher(f.paginas[1], abaUso(f.detalhe));
  encher(f.paginas[2], abaPlanoEAcesso(f.detalhe));
  encher(f.paginas[3], abaAcoes(f.detalhe, f.op));
  gtk_widget_show_all(f.corpo);
}

// A notice over the sheet's window, or the app's when the sheet is gone.
void avisar(const WidgetVivo& vivo, const std::string& texto) {
  AvisoNoTopo a;
  a.texto = texto;
  if (vivo)
    avisarNoTopo(vivo.get(), std::move(a));
  else
    avisarNoTopo(std::move(a));
}

// A refusal may quote what was sent; a password never reaches the screen.
std::string semSegredo(std::string texto, const Ajuste& a) {
  if (a.acao != "senha" || a.valor.empty()) return texto;
  for (auto i = texto.find(a.valor); i != std::string::npos; i = texto.find(a.valor, i)) {
    texto.replace(i, a.valor.size(), "•••");
    i += 3;
  }
  return texto;
}

base::Tarefa<void> acao(std::shared_ptr<Ficha> p, Ajuste a) {
  WidgetVivo vivo(p->raiz);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  if (!a.confirmarTitulo.empty()) {
    auto resposta = confirmar(p->raiz, a.confirmarTitulo, a.confirmarTexto, a.destrutiva);
    if (!co_await std::move(resposta) || !vivo || !guarda.atual(antes)) co_return;
  }
  // Where the notices go even when the sheet closes meanwhile.
  WidgetVivo janela(gtk_widget_get_toplevel(p->raiz));
  const std::string id = idDe(p->detalhe);
  std::string falha;
  try {
    auto envio = p->cliente->adminAjustar(id, a.acao, a.valor, a.dados);
    co_await std::move(envio);
  } catch (const std::exception& x) {
    falha = semSegredo(base::semPrefixoDeExcecao(x.what()), a);
    if (falha.empty()) falha = t("Não foi possível concluir agora.");
  }
  if (a.acao == "senha") std::fill(a.valor.begin(), a.valor.end(), '\0');
  if (!vivo || !guarda.atual(antes)) co_return;
  if (!falha.empty()) {
    avisar(vivo, falha);
    co_return;
  }
  const int minha = ++p->releituras;
  std::optional<json> novo;
  try {
    auto leitura = p->cliente->adminConta(id);
    novo = co_await std::move(leitura);
  } catch (const std::exception&) {
  }
  if (!guarda.atual(antes)) co_return;
  if (!novo || !novo->is_object()) {
    avisar(vivo ? vivo : janela, t("Feito. Atualize a ficha para conferir o novo estado."));
    co_return;
  }
  if (vivo && minha > p->desenhada) {
    p->desenhada = minha;
    p->detalhe = std::move(*novo);
    desenhar(p);
  }
  avisar(vivo ? vivo : janela, t("Feito. A pessoa foi avisada na caixa dela."));
}

// A dialog's answer checked: the change, or the notice that refuses it.
base::Tarefa<void> decidido(std::shared_ptr<Ficha> p, const WidgetVivo& vivo, Decisao d) {
  if (!vivo) co_return;
  if (!d.ajuste) {
    avisar(vivo, d.recusa);
    co_return;
  }
  auto t = acao(p, std::move(*d.ajuste));
  co_await std::move(t);
}

std::string uuid() {
  gchar* u = g_uuid_string_random();
  std::string s = u;
  g_free(u);
  return s;
}

base::Tarefa<void> presentear(std::shared_ptr<Ficha> p) {
  WidgetVivo vivo(p->raiz);
  auto dialogo = pedirRedefinicoes(p->raiz);
  auto r = co_await std::move(dialogo);
  if (!r) co_return;
  auto t = decidido(p, vivo, decidirRedefinicoes(r->quantidade, r->validade, r->motivo, uuid()));
  co_await std::move(t);
}

base::Tarefa<void> creditar(std::shared_ptr<Ficha> p) {
  WidgetVivo vivo(p->raiz);
  auto dialogo = pedirCredito(p->raiz);
  auto r = co_await std::move(dialogo);
  if (!r) co_return;
  auto t = decidido(p, vivo,
                    decidirCredito(base::aparar(texto(p->detalhe, "nome")), r->tipo, r->creditos, r->motivo, uuid()));
  co_await std::move(t);
}

base::Tarefa<void> alternarUsoLivre(std::shared_ptr<Ficha> p) {
  if (marcado(mapa(p->detalhe, "uso_livre"), "ativo")) {
    auto t = acao(p, ajusteDeVoltarAosLimites());
    co_await std::move(t);
    co_return;
  }
  WidgetVivo vivo(p->raiz);
  auto dialogo = pedirUsoLivre(p->raiz);
  auto r = co_await std::move(dialogo);
  if (!r) co_return;
  auto t = decidido(p, vivo, decidirUsoLivre(r->dias, r->motivo));
  co_await std::move(t);
}

base::Tarefa<void> alternarCobranca(std::shared_ptr<Ficha> p) {
  if (marcado(mapa(p->detalhe, "cobranca_isenta"), "ativa")) {
    auto t = acao(p, ajusteDeVoltarACobranca());
    co_await std::move(t);
    co_return;
  }
  WidgetVivo vivo(p->raiz);
  auto dialogo = pedirMotivoDaIsencao(p->raiz);
  auto r = co_await std::move(dialogo);
  if (!r) co_return;
  auto t = decidido(p, vivo, decidirIsencao(*r));
  co_await std::move(t);
}

base::Tarefa<void> mensagem(std::shared_ptr<Ficha> p) {
  WidgetVivo vivo(p->raiz);
  auto dialogo = pedirAviso(p->raiz);
  auto r = co_await std::move(dialogo);
  if (!r || !vivo) co_return;
  if (auto a = decidirMensagem(*r)) {
    auto t = acao(p, std::move(*a));
    co_await std::move(t);
  }
}

base::Tarefa<void> trocarSenha(std::shared_ptr<Ficha> p) {
  WidgetVivo vivo(p->raiz);
  auto dialogo = pedirSenha(p->raiz);
  auto r = co_await std::move(dialogo);
  if (!r) co_return;
  std::optional<Ajuste> a = vivo ? decidirSenha(*r) : std::nullopt;
  std::fill(r->begin(), r->end(), '\0');
  if (!a) co_return;
  auto t = acao(p, std::move(*a));
  co_await std::move(t);
}

base::Tarefa<void> fixa(std::shared_ptr<Ficha> p, Ajuste (*fazer)(const json&)) {
  auto t = acao(p, fazer(p->detalhe));
  co_await std::move(t);
}

Operacoes operacoes(const std::shared_ptr<Ficha>& p) {
  std::weak_ptr<Ficha> fraca = p;
  auto com = [fraca](base::Tarefa<void> (*f)(std::shared_ptr<Ficha>), const char* oque) {
    return [fraca, f, oque] {
      if (auto p = fraca.lock()) base::disparar(f(p), oque);
    };
  };
  auto fixo = [fraca](Ajuste (*fazer)(const json&), const char* oque) {
    return [fraca, fazer, oque] {
      if (auto p = fraca.lock()) base::disparar(fixa(p, fazer), oque);
    };
  };
  Operacoes op;
  op.aoFechar = [fraca] {
    if (auto p = fraca.lock())
      if (p->aoFechar) p->aoFechar();
  };
  op.presentearRedefinicoes = com(&presentear, "presentear redefinições");
  op.creditar = com(&creditar, "adicionar créditos");
  op.alternarUsoLivre = com(&alternarUsoLivre, "alternar o uso livre");
  op.alternarCobranca = com(&alternarCobranca, "alternar a cobrança");
  op.mandarAviso = com(&mensagem, "mandar um aviso");
  op.trocarSenha = com(&trocarSenha, "trocar a senha");
  op.alternarCoder = fixo(&ajusteDoCoder, "alternar o modelo de código");
  op.alternarRotulo = fixo(&ajusteDeRotulo, "alternar o rótulo");
  op.alternarSuspensao = fixo(&ajusteDeSuspensao, "suspender ou reativar");
  op.mandarLinkDeTroca = fixo(+[](const json&) { return ajusteDoLinkDeTroca(); }, "mandar o link de troca");
  op.rotuloEcossistema = [fraca](std::string acao_, std::string rotulo) {
    if (auto p = fraca.lock()) base::disparar(acao(p, ajusteDeEcossistema(acao_, rotulo)), "rótulo do ecossistema");
  };
  return op;
}

} // namespace

} // namespace ficha_conta

GtkWidget* FichaConta(AppState& estado, const nlohmann::json& registro, const ZiVidu& cliente,
                      std::function<void()> aoFechar) {
  using namespace ficha_conta;
  auto p = std::make_shared<Ficha>(estado, registro.is_object() ? registro : json::object(), cliente,
                                   std::move(aoFechar));
  p->op = operacoes(p);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "ficha-conta");
  p->topo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->corpo, TRUE, TRUE, 0);
  g_object_set_data_full(G_OBJECT(p->raiz), "ficha", new std::shared_ptr<Ficha>(p),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Ficha>*>(d); });
  // The sheet's height follows its window's.
  g_signal_connect(p->raiz, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     GtkWidget* topo = gtk_widget_get_toplevel(w);
                     if (!GTK_IS_WINDOW(topo)) return;
                     int l = 0;
                     int a = 0;
                     gtk_window_get_size(GTK_WINDOW(topo), &l, &a);
                     const auto* p = static_cast<std::shared_ptr<Ficha>*>(g_object_get_data(G_OBJECT(w), "ficha"));
                     const bool compacta = p && (*p)->compacta.value_or(false);
                     gtk_widget_set_size_request(w, -1, compacta ? alturaCompacta(a) : alturaDaFicha(a));
                   }),
                   nullptr);
  desenhar(p);
  // Its own overlay: the panel that holds it covers the window's notices.
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), p->raiz);
  gtk_widget_show_all(sobre);
  return sobre;
}

} // namespace zerezi
