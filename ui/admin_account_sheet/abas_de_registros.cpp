#include "ui/admin_account_sheet/abas_de_registros.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/registros_regras.hpp"
#include "ui/admin_account_sheet/registros_vistas.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace abas_de_registros_detalhe {

using nlohmann::json;
using registros::Tipo;

struct Escolha {
  const char* rotulo;
  const char* valor;
};

struct Chip {
  const char* chave;
  const char* rotulo;
};

// What one tab kind differs in.
struct Config {
  Tipo tipo;
  const char* nome; // the root's widget name
  const char* titulo;
  const char* subtitulo;
  const char* dica;
  const char* rotuloDoFiltro;
  const char* nomeDaBusca;
  const char* nomeDoFiltro;
  const char* nomeDaLista;
  int larguraDoFiltro;
  int limite;
  std::vector<Escolha> escolhas;
  std::vector<Chip> chips;
  const char* iconeVazio;
  const char* tituloVazio;
  const char* detalheVazio;
};

const Config kConversas{
    Tipo::conversas,
    "admin-conversas",
    "Conversas",
    "Somente metadados; o conteúdo das mensagens não aparece ao admin.",
    "Filtrar por título, pasta ou identificador",
    "Situação",
    "admin-conversas-busca",
    "admin-conversas-status",
    "admin-conversas-lista",
    180,
    10,
    {{"Todas", ""}, {"Ativas", "ativas"}, {"Arquivadas", "arquivadas"}, {"Fixadas", "fixadas"}},
    {{"total", "no total"}, {"arquivadas", "arquivadas"}, {"fixadas", "fixadas"}},
    "chat-message-new-symbolic",
    "Nenhuma conversa encontrada",
    "Altere a busca ou o filtro para tentar novamente.",
};

const Config kHistorico{
    Tipo::historico,
    "admin-historico",
    "Histórico da conta",
    "Cadastro, presentes, avisos, segurança, assinatura e cobranças em uma linha do tempo.",
    "Buscar evento, motivo, situação ou responsável",
    "Tipo de evento",
    "admin-historico-busca",
    "admin-historico-filtro",
    "admin-historico-lista",
    210,
    12,
    {{"Todos os eventos", ""},
     {"Conta", "conta"},
     {"Presentes", "presente"},
     {"Avisos", "aviso"},
     {"Segurança", "seguranca"},
     {"Plano e cobrança", "plano"}},
    {{"todas", "eventos"},
     {"presente", "presentes"},
     {"aviso", "avisos"},
     {"seguranca", "de segurança"},
     {"plano", "de plano e cobrança"}},
    "document-open-recent-symbolic",
    "Nenhum evento encontrado",
    "Altere a busca ou o filtro para tentar novamente.",
};

const Config kFaturas{
    Tipo::faturas,
    "admin-faturas",
    "Histórico de faturas",
    "Pagamentos, cancelamentos e recibos registrados para esta conta.",
    "Buscar por cobrança, plano ou forma de pagamento",
    "Situação",
    "admin-faturas-busca",
    "admin-faturas-status",
    "admin-faturas-lista",
    180,
    10,
    {{"Todas", ""}, {"Pagas", "paid"}, {"Pendentes", "pending"}, {"Vencidas", "expired"}, {"Canceladas", "canceled"}},
    {{"pagas", "pagas"}, {"pendentes", "pendentes"}, {"vencidas", "vencidas"}, {"canceladas", "canceladas"}},
    "x-office-document-symbolic",
    "Nenhuma fatura encontrada",
    "Esta conta ainda não tem cobrança nesta situação.",
};

// Search and filter side by side from this width, stacked below it.
constexpr int kLarguraLado = 620;

struct Aba {
  const Config* cfg = nullptr;
  CarregarRegistros carregar;
  CarregarComprovante comprovante;
  registros::Pagina pagina;
  std::string status; // the filter value sent
  std::string erro;
  bool carregando = true;
  bool iniciada = false;
  bool fechada = false; // the view was destroyed
  int carga = 0; // the latest load; an earlier one that ends after it is dropped
  int lado = -1; // search and filter side by side (1), stacked (0), unknown

  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* selo = nullptr; // beside the title: the cancelled renewal
  GtkWidget* linhaDeBusca = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* filtro = nullptr;
  GtkWidget* chips = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* paginador = nullptr;
  GtkWidget* anterior = nullptr;
  GtkWidget* proxima = nullptr;
  GtkWidget* textoDaPagina = nullptr;
  guint pulso = 0;
};

base::Tarefa<void> carregar(std::shared_ptr<Aba> a, int pagina);
base::Tarefa<void> verComprovante(std::shared_ptr<Aba> a, json fatura);

void iniciarCarga(const std::weak_ptr<Aba>& fraca, std::optional<int> pagina) {
  auto a = fraca.lock();
  if (!a || a->fechada) return;
  const int p = pagina ? *pagina : a->pagina.pagina;
  base::disparar(carregar(a, p), "carregar os registros da conta");
}

GtkWidget* novaLista(const std::shared_ptr<Aba>& a) {
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(lista, a->cfg->nomeDaLista);
  std::weak_ptr<Aba> fraca = a;
  bool primeira = true;
  for (const json& r : a->pagina.linhas) {
    if (!primeira) gtk_box_pack_start(GTK_BOX(lista), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    primeira = false;
    GtkWidget* linha = nullptr;
    switch (a->cfg->tipo) {
    case Tipo::conversas: linha = registros::linhaDeConversa(r); break;
    case Tipo::historico: linha = registros::linhaDeEvento(r); break;
    case Tipo::faturas: {
      std::function<void()> ver;
      if (a->comprovante && registros::texto(r, "status") == "paid")
        ver = [fraca, r] {
          if (auto a = fraca.lock()) base::disparar(verComprovante(a, r), "abrir o comprovante");
        };
      linha = registros::linhaDeFatura(r, a->pagina.moeda, std::move(ver));
      break;
    }
    }
    gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
  }
  return lista;
}

const json& contagens(const Aba& a) {
  return a.cfg->tipo == Tipo::conversas ? a.pagina.resumo : a.pagina.contagens;
}

void redesenhar(const std::shared_ptr<Aba>& a) {
  const Config& c = *a->cfg;
  gtk_widget_set_sensitive(a->atualizar, !a->carregando);
  gtk_widget_set_sensitive(a->filtro, !a->carregando);

  gtk::esvaziar(a->chips);
  const json& n = contagens(*a);
  for (const Chip& chip : c.chips) {
    const json& v = n.is_object() && n.contains(chip.chave) ? n[chip.chave] : json();
    GtkWidget* w = registros::resumoSlim(registros::numero(v) + " " + t(chip.rotulo));
    gtk_widget_set_name(w, (std::string(c.nome) + "-chip-" + chip.chave).c_str());
    gtk_container_add(GTK_CONTAINER(a->chips), w);
    gtk_widget_set_can_focus(gtk_widget_get_parent(w), FALSE);
  }
  gtk_widget_show_all(a->chips);

  if (a->selo) {
    gtk::esvaziar(a->selo);
    const json& ass = a->pagina.assinatura;
    if (ass.is_object() && ass.contains("cancelada") && ass["cancelada"].is_boolean() && ass["cancelada"].get<bool>()) {
      gtk_box_pack_start(GTK_BOX(a->selo), registros::statusCompacto(t("Renovação cancelada"), registros::kCorDeErro),
                         FALSE, FALSE, 0);
      gtk_widget_show_all(a->selo);
    }
  }

  gtk_widget_set_visible(a->progresso, a->carregando);

  gtk::esvaziar(a->corpo);
  GtkWidget* conteudo = nullptr;
  if (!a->erro.empty()) {
    conteudo = AdminEmptyState("network-offline-symbolic", t("Não foi possível carregar"), a->erro);
    gtk_widget_set_name(conteudo, (std::string(c.nome) + "-erro").c_str());
  } else if (a->carregando || !a->pagina.linhas.empty()) {
    // The last page's rows stay while the next one loads.
    conteudo = novaLista(a);
  } else {
    conteudo = AdminEmptyState(c.iconeVazio, t(c.tituloVazio), t(c.detalheVazio));
    gtk_widget_set_name(conteudo, (std::string(c.nome) + "-vazio").c_str());
  }
  gtk_box_pack_start(GTK_BOX(a->corpo), conteudo, FALSE, FALSE, 0);
  gtk_widget_show_all(a->corpo);

  const auto& p = a->pagina;
  gtk_widget_set_visible(a->paginador, a->erro.empty());
  gtk::definirTexto(a->textoDaPagina, std::string(t("Página")) + " " + std::to_string(p.pagina) + " " + t("de") + " " +
                                          std::to_string(p.paginas) + " · " + std::to_string(p.total));
  gtk_widget_set_sensitive(a->anterior, !a->carregando && p.pagina >= 2);
  gtk_widget_set_sensitive(a->proxima, !a->carregando && p.pagina < p.paginas);
}

base::Tarefa<void> carregar(std::shared_ptr<Aba> a, int pagina) {
  WidgetVivo vivo(a->raiz);
  const int minha = ++a->carga;
  a->carregando = true;
  a->erro.clear();
  redesenhar(a);
  const std::string q = base::aparar(gtk::textoDoCampo(a->busca));
  std::optional<json> resposta;
  std::string falha;
  try {
    auto pedido = a->carregar(q, a->cfg->limite, pagina, a->status);
    resposta = co_await std::move(pedido);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  // Gone, or overtaken: a later search, filter or page asked for another list.
  if (!vivo || minha != a->carga) co_return;
  if (resposta)
    registros::aplicarResposta(a->pagina, a->cfg->tipo, *resposta);
  else
    a->erro = falha.empty() ? t("Não foi possível carregar") : falha;
  a->carregando = false;
  redesenhar(a);
}

base::Tarefa<void> verComprovante(std::shared_ptr<Aba> a, json fatura) {
  WidgetVivo vivo(a->raiz);
  std::optional<json> recibo;
  std::string falha;
  try {
    auto pedido = a->comprovante(registros::texto(fatura, "id"));
    recibo = co_await std::move(pedido);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo) co_return;
  if (!recibo) {
    AvisoNoTopo aviso;
    aviso.texto = std::string(t("Comprovante indisponível.")) + " " + falha;
    avisarNoTopo(a->raiz, std::move(aviso));
    co_return;
  }
  auto dialogo = registros::mostrarComprovante(a->raiz, std::move(*recibo), a->pagina.moeda);
  co_await std::move(dialogo);
}

void arrumarLado(Aba& a, bool lado) {
  a.lado = lado;
  gtk_orientable_set_orientation(GTK_ORIENTABLE(a.linhaDeBusca),
                                 lado ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL);
  gtk_widget_set_size_request(a.filtro, lado ? a.cfg->larguraDoFiltro : -1, -1);
  gtk_box_set_child_packing(GTK_BOX(a.linhaDeBusca), a.filtro, !lado, !lado, 0, GTK_PACK_START);
}

GtkWidget* cabecalho(const std::shared_ptr<Aba>& a) {
  const Config& c = *a->cfg;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = gtk_label_new(t(c.titulo));
  gtk_widget_set_name(titulo, (std::string(c.nome) + "-titulo").c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estiloLocal(titulo, "font-weight: 700; font-size: 15px;");
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, FALSE, 0);
  if (c.tipo == Tipo::faturas) {
    a->selo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(topo), a->selo, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), topo, FALSE, FALSE, 0);
  GtkWidget* sub = gtk_label_new(t(c.subtitulo));
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_label_set_line_wrap(GTK_LABEL(sub), TRUE);
  estiloLocal(sub, "font-size: 12px; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  a->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", (std::string(c.nome) + "-atualizar").c_str(), t("Atualizar"));
  gtk_widget_set_valign(a->atualizar, GTK_ALIGN_START);
  std::weak_ptr<Aba> fraca = a;
  gtk::aoClicar(a->atualizar, [fraca] { iniciarCarga(fraca, std::nullopt); });
  gtk_box_pack_end(GTK_BOX(linha), a->atualizar, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* buscaEFiltro(const std::shared_ptr<Aba>& a) {
  const Config& c = *a->cfg;
  std::weak_ptr<Aba> fraca = a;
  a->linhaDeBusca = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  GtkWidget* campo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  a->busca = gtk_entry_new();
  gtk_widget_set_name(a->busca, c.nomeDaBusca);
  gtk_entry_set_placeholder_text(GTK_ENTRY(a->busca), t(c.dica));
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(a->busca), GTK_ENTRY_ICON_PRIMARY, "system-search-symbolic");
  atk_object_set_name(gtk_widget_get_accessible(a->busca), t(c.dica));
  g_signal_connect_data(
      a->busca, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
        iniciarCarga(*static_cast<std::weak_ptr<Aba>*>(d), 1);
      }),
      new std::weak_ptr<Aba>(fraca), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Aba>*>(d); },
      GConnectFlags{});
  gtk_box_pack_start(GTK_BOX(campo), a->busca, TRUE, TRUE, 0);
  GtkWidget* buscar = gtk::botaoDeIcone("go-next-symbolic", (std::string(c.nome) + "-buscar").c_str(), t("Buscar"));
  gtk::aoClicar(buscar, [fraca] { iniciarCarga(fraca, 1); });
  gtk_box_pack_start(GTK_BOX(campo), buscar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(a->linhaDeBusca), campo, TRUE, TRUE, 0);

  a->filtro = gtk_combo_box_text_new();
  gtk_widget_set_name(a->filtro, c.nomeDoFiltro);
  gtk_widget_set_tooltip_text(a->filtro, t(c.rotuloDoFiltro));
  atk_object_set_name(gtk_widget_get_accessible(a->filtro), t(c.rotuloDoFiltro));
  for (const Escolha& e : c.escolhas)
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(a->filtro), e.valor, t(e.rotulo));
  gtk_combo_box_set_active(GTK_COMBO_BOX(a->filtro), 0);
  // Connected after the first choice is set: only a person's choice loads.
  g_signal_connect_data(
      a->filtro, "changed", G_CALLBACK(+[](GtkComboBox* combo, gpointer d) {
        auto a = static_cast<std::weak_ptr<Aba>*>(d)->lock();
        if (!a) return;
        const char* id = gtk_combo_box_get_active_id(combo);
        a->status = id ? id : "";
        iniciarCarga(a, 1);
      }),
      new std::weak_ptr<Aba>(fraca), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Aba>*>(d); },
      GConnectFlags{});
  gtk_box_pack_start(GTK_BOX(a->linhaDeBusca), a->filtro, TRUE, TRUE, 0);
  return a->linhaDeBusca;
}

GtkWidget* paginador(const std::shared_ptr<Aba>& a) {
  std::weak_ptr<Aba> fraca = a;
  a->paginador = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(a->paginador, "admin-paginador");
  gtk_widget_set_halign(a->paginador, GTK_ALIGN_CENTER);
  a->anterior = gtk::botaoDeIcone("go-previous-symbolic", "admin-pagina-anterior", t("Página anterior"));
  gtk::aoClicar(a->anterior, [fraca] {
    if (auto a = fraca.lock(); a && !a->carregando && a->pagina.pagina >= 2) iniciarCarga(a, a->pagina.pagina - 1);
  });
  a->textoDaPagina = gtk_label_new("");
  gtk_widget_set_name(a->textoDaPagina, "admin-pagina-texto");
  estiloLocal(a->textoDaPagina, "opacity: 0.7;");
  a->proxima = gtk::botaoDeIcone("go-next-symbolic", "admin-pagina-proxima", t("Próxima página"));
  gtk::aoClicar(a->proxima, [fraca] {
    if (auto a = fraca.lock(); a && !a->carregando && a->pagina.pagina < a->pagina.paginas)
      iniciarCarga(a, a->pagina.pagina + 1);
  });
  gtk_box_pack_start(GTK_BOX(a->paginador), a->anterior, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(a->paginador), a->textoDaPagina, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(a->paginador), a->proxima, FALSE, FALSE, 0);
  return a->paginador;
}

GtkWidget* novaAba(const Config& cfg, CarregarRegistros carregarPagina, CarregarComprovante comprovante,
                   const json* resumo) {
  auto a = std::make_shared<Aba>();
  a->cfg = &cfg;
  a->carregar = std::move(carregarPagina);
  a->comprovante = std::move(comprovante);
  if (resumo && resumo->is_object()) a->pagina.resumo = *resumo;

  a->raiz = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(a->raiz, cfg.nome);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(a->raiz), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_box_pack_start(GTK_BOX(coluna), cabecalho(a), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), buscaEFiltro(a), FALSE, FALSE, 0);
  a->chips = gtk_flow_box_new();
  gtk_widget_set_name(a->chips, (std::string(cfg.nome) + "-chips").c_str());
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(a->chips), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(a->chips), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(a->chips), 6);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(a->chips), 8);
  gtk_box_pack_start(GTK_BOX(coluna), a->chips, FALSE, FALSE, 0);
  a->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(a->progresso, (std::string(cfg.nome) + "-progresso").c_str());
  gtk_widget_set_no_show_all(a->progresso, TRUE);
  atk_object_set_name(gtk_widget_get_accessible(a->progresso), t("Carregando..."));
  estiloLocal(a->progresso, "min-height: 2px;");
  gtk_box_pack_start(GTK_BOX(coluna), a->progresso, FALSE, FALSE, 0);
  a->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), a->corpo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), paginador(a), FALSE, FALSE, 0);
  gtk_widget_show_all(a->paginador);
  gtk_widget_set_no_show_all(a->paginador, TRUE);
  gtk_container_add(GTK_CONTAINER(a->raiz), coluna);
  redesenhar(a);

  // The state lives as long as the view; loads and buttons hold it weakly
  // or check the view before they touch it.
  auto* dono = new std::shared_ptr<Aba>(a);
  g_object_set_data_full(G_OBJECT(a->raiz), "aba-de-registros", dono,
                         [](gpointer d) { delete static_cast<std::shared_ptr<Aba>*>(d); });
  a->pulso = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 120,
      +[](gpointer d) -> gboolean {
        if (auto a = static_cast<std::weak_ptr<Aba>*>(d)->lock(); a && a->carregando)
          gtk_progress_bar_pulse(GTK_PROGRESS_BAR(a->progresso));
        return G_SOURCE_CONTINUE;
      },
      new std::weak_ptr<Aba>(a), [](gpointer d) { delete static_cast<std::weak_ptr<Aba>*>(d); });
  g_signal_connect(a->raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* dono = static_cast<std::shared_ptr<Aba>*>(g_object_get_data(G_OBJECT(w), "aba-de-registros"));
                     if (!dono) return;
                     (*dono)->fechada = true;
                     if ((*dono)->pulso) g_source_remove(std::exchange((*dono)->pulso, 0));
                   }),
                   nullptr);
  // The first page loads when the tab is first shown, not when the sheet
  // builds its hidden tabs.
  g_signal_connect(a->raiz, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* dono = static_cast<std::shared_ptr<Aba>*>(g_object_get_data(G_OBJECT(w), "aba-de-registros"));
                     if (!dono || (*dono)->iniciada) return;
                     (*dono)->iniciada = true;
                     iniciarCarga(*dono, 1);
                   }),
                   nullptr);
  g_signal_connect(a->raiz, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* r, gpointer) {
                     auto* dono = static_cast<std::shared_ptr<Aba>*>(g_object_get_data(G_OBJECT(w), "aba-de-registros"));
                     if (!dono) return;
                     const int lado = r->width - 32 >= kLarguraLado;
                     if ((*dono)->lado == lado) return;
                     (*dono)->lado = lado;
                     g_idle_add_full(
                         G_PRIORITY_DEFAULT_IDLE,
                         +[](gpointer d) -> gboolean {
                           if (auto a = static_cast<std::weak_ptr<Aba>*>(d)->lock(); a && !a->fechada)
                             arrumarLado(*a, a->lado == 1);
                           return G_SOURCE_REMOVE;
                         },
                         new std::weak_ptr<Aba>(*dono), [](gpointer d) { delete static_cast<std::weak_ptr<Aba>*>(d); });
                   }),
                   nullptr);
  return a->raiz;
}

} // namespace abas_de_registros_detalhe

GtkWidget* AbaConversasAdmin(CarregarRegistros carregar, const nlohmann::json* resumo) {
  using namespace abas_de_registros_detalhe;
  return novaAba(kConversas, std::move(carregar), {}, resumo);
}

GtkWidget* AbaHistoricoContaAdmin(CarregarRegistros carregar) {
  using namespace abas_de_registros_detalhe;
  return novaAba(kHistorico, std::move(carregar), {}, nullptr);
}

GtkWidget* AbaFaturasContaAdmin(CarregarRegistros carregar, CarregarComprovante comprovante) {
  using namespace abas_de_registros_detalhe;
  return novaAba(kFaturas, std::move(carregar), std::move(comprovante), nullptr);
}

} // namespace zerezi
