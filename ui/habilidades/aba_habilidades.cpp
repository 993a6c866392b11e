#include "ui/habilidades/aba_habilidades.hpp"

#include <atk/atk.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "textos/idioma.hpp"
#include "ui/habilidades/estado_habilidades.hpp"
#include "ui/mcp_relatorios/relatorios_programados.hpp"
#include "ui/mcp_servidores/meus_servidores_mcp.hpp"
#include "ui/personalizar_cartoes/cartoes_personalizar.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

std::string emMinusculas(const std::string& texto) {
  gchar* m = g_utf8_strdown(texto.c_str(), static_cast<gssize>(texto.size()));
  std::string r = m ? m : "";
  g_free(m);
  return r;
}

bool contemBusca(const std::string& textoMinusculo, const std::string& buscaMinuscula) {
  return buscaMinuscula.empty() || textoMinusculo.find(buscaMinuscula) != std::string::npos;
}

std::string textoDeBusca(const ValorJson& e) {
  return emMinusculas(textoDaHabilidade(e, "nome") + " " + textoDaHabilidade(e, "descricao") + " " +
                      textoDaHabilidade(e, "conta"));
}

bool passaFiltro(const std::string& filtro, const ValorJson& e) {
  if (filtro == "ativas") return flagDaHabilidade(e, "ligada");
  if (filtro == "disponiveis") return flagDaHabilidade(e, "disponivel");
  if (filtro == "conectado") return flagDaHabilidade(e, "conectado");
  if (filtro == "desconectado") return !flagDaHabilidade(e, "conectado");
  return true;
}

std::string rotuloCapacidade(const std::string& palavra) {
  if (palavra == "ver") return t("Ver");
  if (palavra == "criar") return t("Criar");
  if (palavra == "editar") return t("Editar");
  if (palavra == "excluir") return t("Excluir");
  return palavra;
}

VistaDasAbas::~VistaDasAbas() {
  if (buffer) g_object_unref(buffer);
}

namespace corpo_das_abas {

struct Filtro {
  const char* chave;
  const char* rotulo;
  const char* icone;
};

std::vector<Filtro> filtrosDe(const std::string& aba) {
  if (aba == "habilidade")
    return {{"todos", "Todos", "view-app-grid-symbolic"},
            {"ativas", "Ativas", "emblem-ok-symbolic"},
            {"disponiveis", "Disponíveis", "object-select-symbolic"}};
  if (aba == "conexao")
    return {{"todos", "Todos", "view-app-grid-symbolic"},
            {"conectado", "Conectado", "network-wired-symbolic"},
            {"desconectado", "Desconectado", "network-offline-symbolic"}};
  return {{"todos", "Todos", "view-app-grid-symbolic"},
          {"ativas", "Ativas", "system-shutdown-symbolic"},
          {"local", "Local", "utilities-terminal-symbolic"},
          {"remoto", "Remoto", "weather-overcast-symbolic"}};
}

const char* dicaDaBusca(const std::string& aba) {
  if (aba == "habilidade") return t("Buscar habilidade");
  if (aba == "conexao") return t("Buscar conexão ou conta");
  return t("Buscar servidor ou ferramenta MCP");
}

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".habilidade-tile { min-width: 32px; min-height: 32px; border-radius: 8px;"
      " background-color: alpha(@theme_fg_color, 0.07); color: alpha(@theme_fg_color, 0.55); }"
      ".habilidade-tile-ligada { background-color: alpha(@theme_selected_bg_color, 0.15);"
      " color: @theme_selected_bg_color; }"
      ".habilidades-mensagem { font-size: 12px; }");
}

std::string chaveDoFiltro(const EstadoHabilidades& e, const std::string& aba) {
  auto it = e.filtros.find(aba);
  return it == e.filtros.end() ? std::string("todos") : it->second;
}

bool emGrade(const EstadoHabilidades& e) { return e.opcoes.categoriaFixa.has_value(); }

bool ehIntegrada(const ValorJson& x) { return textoDaHabilidade(x, "tipo") == "integrada"; }

int secaoDe(const ValorJson& x) {
  if (flagDaHabilidade(x, "ligada") || ehIntegrada(x)) return 0;
  if (flagDaHabilidade(x, "disponivel")) return 1;
  return 2;
}

std::string motivoTraduzido(const ValorJson& x) {
  const std::string m = textoDaHabilidade(x, "motivo");
  return m.empty() ? std::string(t("Indisponível nesta conta")) : std::string(t(m.c_str()));
}

GtkWidget* iconeComDica(const char* icone, const std::string& dica, const std::string& nome) {
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(i, nome.c_str());
  gtk_widget_set_tooltip_text(i, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(i), dica.c_str());
  return i;
}

GtkWidget* progresso(const std::string& id) {
  GtkWidget* s = gtk_spinner_new();
  gtk_widget_set_name(s, ("habilidade-progresso-" + id).c_str());
  gtk_spinner_start(GTK_SPINNER(s));
  atk_object_set_name(gtk_widget_get_accessible(s), t("Carregando"));
  return s;
}

// A switch asks after its own signal has run: the rows are redrawn by it.
base::Tarefa<void> alternarDepois(EstadoHabilidades* e, ValorJson entrada, bool ligar) {
  co_await base::esperar(std::chrono::milliseconds(0));
  if (!e->montada() || e->alternando) co_return;
  auto t = e->alternar(std::move(entrada), ligar);
  co_await std::move(t);
}

void abrirFicha(EstadoHabilidades& e, const ValorJson& entrada) {
  e.escopo.disparar(e.fichaDaHabilidade(entrada), "ficha da habilidade");
}

GtkWidget* linhaDeHabilidade(EstadoHabilidades& e, const ValorJson& x) {
  const std::string id = textoDaHabilidade(x, "id");
  const std::string nome = textoDaHabilidade(x, "nome");
  GtkWidget* row = gtk_list_box_row_new();
  gtk_widget_set_name(row, ("habilidade-linha-" + id).c_str());
  atk_object_set_name(gtk_widget_get_accessible(row), nome.c_str());
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
  gtk_container_add(GTK_CONTAINER(row), caixa);

  if (e.alternando == id) {
    gtk_box_pack_start(GTK_BOX(caixa), progresso(id), FALSE, FALSE, 0);
  } else {
    GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkStyleContext* st = gtk_widget_get_style_context(tile);
    gtk_style_context_add_class(st, "habilidade-tile");
    if (flagDaHabilidade(x, "ligada")) gtk_style_context_add_class(st, "habilidade-tile-ligada");
    GtkWidget* icone = gtk_image_new_from_icon_name(EstadoHabilidades::icone(id), GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_vexpand(icone, TRUE);
    gtk_box_pack_start(GTK_BOX(tile), icone, TRUE, TRUE, 0);
    gtk_widget_set_valign(tile, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(caixa), tile, FALSE, FALSE, 0);
  }

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<b>%s</b>", nome.c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  GtkWidget* sub = gtk_label_new(textoDaHabilidade(x, "descricao").c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  for (GtkWidget* l : {titulo, sub}) {
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);

  GtkWidget* fim;
  if (ehIntegrada(x)) {
    fim = iconeComDica("security-high-symbolic", t("Disponível com a permissão de arquivos"), "habilidade-integrada-" + id);
  } else if (flagDaHabilidade(x, "disponivel")) {
    fim = gtk_switch_new();
    gtk_widget_set_name(fim, ("habilidade-switch-" + id).c_str());
    gtk_switch_set_active(GTK_SWITCH(fim), flagDaHabilidade(x, "ligada"));
    gtk_widget_set_sensitive(fim, !e.alternando);
    atk_object_set_name(gtk_widget_get_accessible(fim), nome.c_str());
    struct Dados {
      EstadoHabilidades* e;
      ValorJson entrada;
    };
    g_signal_connect_data(fim, "notify::active", G_CALLBACK(+[](GtkSwitch* s, GParamSpec*, gpointer d) {
                            auto* p = static_cast<Dados*>(d);
                            if (gtk_switch_get_active(s) == flagDaHabilidade(p->entrada, "ligada")) return;
                            p->e->escopo.disparar(alternarDepois(p->e, p->entrada, gtk_switch_get_active(s)),
                                                  "alternar habilidade");
                          }),
                          new Dados{&e, x}, [](gpointer d, GClosure*) { delete static_cast<Dados*>(d); },
                          GConnectFlags{});
  } else {
    fim = iconeComDica("dialog-information-symbolic", motivoTraduzido(x), "habilidade-motivo-" + id);
  }
  gtk_widget_set_valign(fim, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(caixa), fim, FALSE, FALSE, 0);
  return row;
}

GtkWidget* cartaoDeHabilidade(EstadoHabilidades& e, const ValorJson& x) {
  const std::string id = textoDaHabilidade(x, "id");
  const std::string nome = textoDaHabilidade(x, "nome");
  const bool integrada = ehIntegrada(x), ligada = flagDaHabilidade(x, "ligada"),
             disponivel = flagDaHabilidade(x, "disponivel");
  GtkWidget* acao;
  if (e.alternando == id) {
    acao = progresso(id);
  } else if (integrada) {
    acao = iconeComDica("security-high-symbolic", t("Disponível com a permissão de arquivos"), "habilidade-integrada-" + id);
  } else if (ligada) {
    acao = iconeComDica("object-select-symbolic", t("Ativa"), "habilidade-ativa-" + id);
  } else if (disponivel) {
    const std::string dica = std::string(t("Ligar")) + " " + nome;
    acao = gtk::botaoDeIcone("list-add-symbolic", ("habilidade-ligar-" + id).c_str(), dica.c_str());
    atk_object_set_name(gtk_widget_get_accessible(acao), dica.c_str());
    gtk_widget_set_sensitive(acao, !e.alternando);
    EstadoHabilidades* pe = &e;
    gtk::aoClicar(acao, [pe, x] { pe->escopo.disparar(alternarDepois(pe, x, true), "ligar habilidade"); });
  } else {
    acao = iconeComDica("dialog-information-symbolic", motivoTraduzido(x), "habilidade-motivo-" + id);
  }
  EstadoHabilidades* pe = &e;
  return criarCartaoPersonalizar({
      .icone = EstadoHabilidades::icone(id),
      .titulo = nome,
      .texto = textoDaHabilidade(x, "descricao"),
      .id = id,
      .acao = acao,
      .aoTocar = [pe, x] { abrirFicha(*pe, x); },
      .apagado = !disponivel && !integrada,
      .estado = integrada || ligada ? t("Ativa") : disponivel ? t("Desligada") : t("Indisponível nesta conta"),
      .nomeDoWidget = "habilidade-cartao-" + id,
  });
}

// The skills tab's rows or cards, made again only when the catalogue or the
// switch in progress changed; the search and the filter only hide them.
void desenharHabilidades(EstadoHabilidades& e, CorpoDaAba& c, const std::vector<ValorJson>& daAba) {
  if (c.desenhadas && *c.desenhadas == daAba && c.alternandoDesenhado == e.alternando) return;
  c.aMostrar.clear();
  ++c.geracaoDeMostrar;
  gtk::esvaziar(c.conteudo);
  c.itens.clear();
  for (auto& s : c.secoes) s = nullptr;
  for (auto& s : c.titulos) s = nullptr;
  if (emGrade(e)) {
    std::vector<GtkWidget*> cartoes[3];
    std::vector<std::pair<int, const ValorJson*>> ordem;
    for (const ValorJson& x : daAba) {
      const int s = secaoDe(x);
      cartoes[s].push_back(cartaoDeHabilidade(e, x));
      ordem.emplace_back(s, &x);
    }
    for (int s = 0; s < 3; ++s) {
      c.secoes[s] = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
      gtk_widget_set_name(c.secoes[s], ("habilidades-secao-" + std::to_string(s)).c_str());
      GtkWidget* grade = GradePersonalizar(cartoes[s]);
      gtk_box_pack_end(GTK_BOX(c.secoes[s]), grade, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(c.conteudo), c.secoes[s], FALSE, FALSE, 0);
    }
    std::size_t i[3] = {0, 0, 0};
    for (auto& [s, x] : ordem)
      c.itens.push_back({*x, textoDeBusca(*x), cartoes[s][i[s]++], s});
  } else {
    GtkWidget* lista = gtk_list_box_new();
    gtk_widget_set_name(lista, "habilidades-lista");
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista), GTK_SELECTION_NONE);
    gtk_list_box_set_header_func(
        GTK_LIST_BOX(lista),
        +[](GtkListBoxRow* row, GtkListBoxRow* antes, gpointer) {
          if (antes && !gtk_list_box_row_get_header(row))
            gtk_list_box_row_set_header(row, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
        },
        nullptr, nullptr);
    for (const ValorJson& x : daAba) {
      GtkWidget* row = linhaDeHabilidade(e, x);
      gtk_container_add(GTK_CONTAINER(lista), row);
      c.itens.push_back({x, textoDeBusca(x), row, 0});
    }
    EstadoHabilidades* pe = &e;
    g_object_set_data(G_OBJECT(lista), "zerezi-corpo", &c);
    g_signal_connect(lista, "row-activated", G_CALLBACK(+[](GtkListBox* l, GtkListBoxRow* row, gpointer d) {
                       auto* c = static_cast<CorpoDaAba*>(g_object_get_data(G_OBJECT(l), "zerezi-corpo"));
                       for (const ItemDaAba& i : c->itens)
                         if (i.widget == GTK_WIDGET(row)) return abrirFicha(*static_cast<EstadoHabilidades*>(d), i.entrada);
                     }),
                     pe);
    gtk_box_pack_start(GTK_BOX(c.conteudo), lista, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(c.conteudo);
  c.desenhadas = daAba;
  c.alternandoDesenhado = e.alternando;
}

// Rows shown at once; the rest follow between frames, so clearing a search
// over hundreds of entries never holds the loop (mapping a row is the cost).
constexpr std::size_t kMostrarPorVez = 40;

struct MostrarDepois {
  GWeakRef conteudo;
  CorpoDaAba* corpo;
  unsigned geracao;
};

gboolean mostrarOResto(gpointer d) {
  auto* p = static_cast<MostrarDepois*>(d);
  auto* conteudo = static_cast<GtkWidget*>(g_weak_ref_get(&p->conteudo));
  if (!conteudo) return G_SOURCE_REMOVE;
  g_object_unref(conteudo);
  CorpoDaAba& c = *p->corpo;
  if (c.geracaoDeMostrar != p->geracao) return G_SOURCE_REMOVE;
  std::size_t n = 0;
  while (!c.aMostrar.empty() && n++ < kMostrarPorVez) {
    gtk_widget_set_visible(c.aMostrar.front(), TRUE);
    c.aMostrar.pop_front();
  }
  return c.aMostrar.empty() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void mostrarHabilidades(EstadoHabilidades& e, CorpoDaAba& c, const std::string& q, const std::string& filtro) {
  int contagem[3] = {0, 0, 0};
  ++c.geracaoDeMostrar;
  c.aMostrar.clear();
  std::vector<GtkWidget*> esconder, mostrar;
  for (const ItemDaAba& i : c.itens) {
    const bool ver = contemBusca(i.busca, q) && passaFiltro(filtro, i.entrada);
    if (ver) ++contagem[i.secao];
    if (ver != static_cast<bool>(gtk_widget_get_visible(i.widget))) (ver ? mostrar : esconder).push_back(i.widget);
  }
  for (GtkWidget* w : esconder) gtk_widget_hide(w);
  for (std::size_t i = 0; i < mostrar.size(); ++i) {
    if (i < kMostrarPorVez)
      gtk_widget_show(mostrar[i]);
    else
      c.aMostrar.push_back(mostrar[i]);
  }
  if (!c.aMostrar.empty()) {
    auto* p = new MostrarDepois{{}, &c, c.geracaoDeMostrar};
    g_weak_ref_init(&p->conteudo, c.conteudo);
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, mostrarOResto, p, +[](gpointer d) {
      auto* p = static_cast<MostrarDepois*>(d);
      g_weak_ref_clear(&p->conteudo);
      delete p;
    });
  }
  if (!emGrade(e)) return;
  static const char* const kTitulos[3] = {"Ativas", "Disponíveis", "Indisponíveis nesta conta"};
  for (int s = 0; s < 3; ++s) {
    gtk_widget_set_visible(c.secoes[s], contagem[s] > 0);
    const bool compacto = s == 2 || (s == 1 && contagem[0] > 0);
    const int chave = contagem[s] * 2 + compacto;
    if (c.titulos[s] && c.tituloDesenhado[s] == chave) continue;
    if (c.titulos[s]) gtk_widget_destroy(c.titulos[s]);
    c.titulos[s] = TituloSecaoPersonalizar(t(kTitulos[s]), contagem[s], compacto);
    c.tituloDesenhado[s] = chave;
    gtk_widget_show_all(c.titulos[s]);
    gtk_box_pack_start(GTK_BOX(c.secoes[s]), c.titulos[s], FALSE, FALSE, 0);
  }
}

void definirResumo(CorpoDaAba& c, int i, int numero, const char* rotulo) {
  gchar* m = g_markup_printf_escaped("<b>%d</b>", numero);
  gtk_label_set_markup(GTK_LABEL(c.resumoNumeros[i]), m);
  g_free(m);
  gtk::definirTexto(c.resumoRotulos[i], t(rotulo));
}

void pintarResumo(CorpoDaAba& c, const std::vector<ValorJson>& daAba) {
  if (!c.resumo) return;
  auto contar = [&](const char* chave) {
    int n = 0;
    for (const ValorJson& x : daAba) n += flagDaHabilidade(x, chave);
    return n;
  };
  if (c.chave == "conexao") {
    const auto grupos = porProvedor(daAba);
    int conectados = 0;
    for (const GrupoDeProvedor& g : grupos) conectados += g.conectado();
    definirResumo(c, 0, conectados, "Conectado");
    definirResumo(c, 1, static_cast<int>(grupos.size()), "Contas");
    definirResumo(c, 2, contar("ligada"), "Ativas");
  } else if (c.chave == "mcp") {
    const Mcp& m = Mcp::instance();
    int ligados = 0, ferramentas = 0;
    const auto externos = m.externos();
    for (const ServidorMcp& s : externos) {
      ligados += s.ligado;
      ferramentas += static_cast<int>(m.ferramentasDe(s).size());
    }
    definirResumo(c, 0, static_cast<int>(externos.size()), "Servidores");
    definirResumo(c, 1, ligados, "Ativas");
    definirResumo(c, 2, ferramentas, "ferramentas");
  } else {
    definirResumo(c, 0, contar("ligada"), "Ativas");
    definirResumo(c, 1, contar("disponivel"), "Disponíveis");
    definirResumo(c, 2, static_cast<int>(daAba.size()), "Total");
  }
}

bool mostrarChatDoSite(const EstadoHabilidades& e) {
  return e.corresponde(std::string(t("Chat do site")) + " " + t("Mensagens") + " Chat do site Mensagens");
}

void pintarCorpo(EstadoHabilidades& e, CorpoDaAba& c) {
  std::vector<ValorJson> daAba;
  for (const ValorJson& x : e.catalogo)
    if (categoriaDaHabilidade(x) == c.chave) daAba.push_back(x);
  const std::string q = emMinusculas(base::aparar(e.busca()));
  const std::string filtro = chaveDoFiltro(e, c.chave);
  std::vector<ValorJson> visiveis;
  for (const ValorJson& x : daAba)
    if (contemBusca(textoDeBusca(x), q) && (c.chave == "mcp" || passaFiltro(filtro, x))) visiveis.push_back(x);

  pintarResumo(c, daAba);
  if (c.limpar) gtk_widget_set_visible(c.limpar, !e.busca().empty());
  c.pintandoChips = true;
  for (auto& [chave, chip] : c.chips)
    if (chave == filtro) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), TRUE);
  c.pintandoChips = false;
  // Found in the interface's language and by its source words too.
  if (c.relatorios)
    gtk_widget_set_visible(c.relatorios, e.corresponde(t("Relatórios programados")) ||
                                             e.corresponde("Relatórios programados"));
  if (c.servidores) {
    std::string assinatura = e.busca() + '\n' + filtro;
    for (const ValorJson& x : visiveis) assinatura += '\n' + x.json().dump();
    if (c.mcpDesenhado != assinatura) {
      c.mcpDesenhado = assinatura;
      filtrarMeusServidoresMcp(c.servidores, e.busca(), filtro, visiveis);
    }
  }

  const bool chat = c.chave == "conexao" && mostrarChatDoSite(e);
  std::string mensagem;
  if (e.erro)
    mensagem = base::semPrefixoDeExcecao(*e.erro);
  else if (visiveis.empty() && c.chave != "mcp" && !chat)
    mensagem = t("Nada por aqui ainda.");
  gtk::definirTexto(c.mensagem, mensagem);
  gtk_widget_set_visible(c.mensagem, !mensagem.empty());

  if (c.chave == "habilidade") {
    desenharHabilidades(e, c, daAba);
    mostrarHabilidades(e, c, q, filtro);
  } else if (c.chave == "conexao") {
    // Its cards load from the service when made: made again only when what
    // they are drawn from changed, not at every repaint of another tab.
    std::string assinatura = e.busca() + '\n' + (chat ? "1" : "0") + (e.conectando ? "1" : "0") + '\n' +
                             e.alternando.value_or("") + '\n';
    for (const auto& [k, v] : e.estadosDeConexao) assinatura += k + '=' + v + '\n';
    for (const auto& [k, v] : e.errosDeConexao) assinatura += k + (v ? "!" : ".") + '\n';
    for (const ValorJson& x : visiveis) assinatura += x.json().dump() + '\n';
    if (c.conexoesDesenhadas == assinatura) return;
    c.conexoesDesenhadas = assinatura;
    gtk::esvaziar(c.conteudo);
    e.preencherAbaConexoes(c.conteudo, visiveis, chat);
    gtk_widget_show_all(c.conteudo);
  }
}

GtkWidget* linhaDoResumo(CorpoDaAba& c) {
  static const char* const kIcones[3][3] = {
      {"emblem-ok-symbolic", "object-select-symbolic", "view-app-grid-symbolic"},
      {"network-wired-symbolic", "avatar-default-symbolic", "emblem-ok-symbolic"},
      {"network-server-symbolic", "system-shutdown-symbolic", "applications-utilities-symbolic"}};
  const int aba = c.chave == "habilidade" ? 0 : c.chave == "conexao" ? 1 : 2;
  GtkWidget* linha = gtk_flow_box_new();
  gtk_widget_set_name(linha, ("habilidades-resumo-" + c.chave).c_str());
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(linha), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(linha), 3);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(linha), 16);
  for (int i = 0; i < 3; ++i) {
    GtkWidget* f = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(f), gtk_image_new_from_icon_name(kIcones[aba][i], GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    c.resumoNumeros[i] = gtk_label_new("0");
    c.resumoRotulos[i] = gtk_label_new("");
    gtk_style_context_add_class(gtk_widget_get_style_context(c.resumoRotulos[i]), "dim-label");
    gtk_box_pack_start(GTK_BOX(f), c.resumoNumeros[i], FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(f), c.resumoRotulos[i], FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(linha), f);
    gtk_widget_set_can_focus(gtk_widget_get_parent(f), FALSE);
  }
  return linha;
}

GtkWidget* linhaDaBusca(EstadoHabilidades& e, CorpoDaAba& c) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  c.busca = gtk_entry_new_with_buffer(e.vista->buffer);
  gtk_widget_set_name(c.busca, ("habilidades-busca-" + c.chave).c_str());
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(c.busca), GTK_ENTRY_ICON_PRIMARY, "system-search-symbolic");
  gtk_entry_set_placeholder_text(GTK_ENTRY(c.busca), dicaDaBusca(c.chave));
  atk_object_set_name(gtk_widget_get_accessible(c.busca), dicaDaBusca(c.chave));
  gtk_box_pack_start(GTK_BOX(linha), c.busca, TRUE, TRUE, 0);
  c.limpar = gtk::botaoDeIcone("edit-clear-symbolic", ("habilidades-limpar-" + c.chave).c_str(), t("Limpar"));
  atk_object_set_name(gtk_widget_get_accessible(c.limpar), t("Limpar"));
  GtkEntryBuffer* buffer = e.vista->buffer;
  GtkWidget* campo = c.busca;
  gtk::aoClicar(c.limpar, [buffer, campo] {
    gtk_entry_buffer_set_text(buffer, "", 0);
    gtk_widget_grab_focus(campo);
  });
  gtk_widget_set_no_show_all(c.limpar, TRUE);
  gtk_box_pack_start(GTK_BOX(linha), c.limpar, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* linhaDosFiltros(EstadoHabilidades& e, CorpoDaAba& c) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(linha, ("filtros-" + c.chave).c_str());
  GtkWidget* primeiro = nullptr;
  for (const Filtro& f : filtrosDe(c.chave)) {
    GtkWidget* b = primeiro ? gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(primeiro)) : gtk_radio_button_new(nullptr);
    if (!primeiro) primeiro = b;
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, ("habilidades-filtro-" + c.chave + "-" + f.chave).c_str());
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name(f.icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t(f.rotulo)), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), dentro);
    atk_object_set_name(gtk_widget_get_accessible(b), t(f.rotulo));
    g_object_set_data(G_OBJECT(b), "zerezi-filtro", const_cast<char*>(f.chave));
    struct Dados {
      EstadoHabilidades* e;
      CorpoDaAba* c;
    };
    g_signal_connect_data(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                            auto* p = static_cast<Dados*>(d);
                            if (!gtk_toggle_button_get_active(b) || p->c->pintandoChips) return;
                            p->e->filtros[p->c->chave] =
                                static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-filtro"));
                            p->e->repintar();
                          }),
                          new Dados{&e, &c}, [](gpointer d, GClosure*) { delete static_cast<Dados*>(d); },
                          GConnectFlags{});
    c.chips[f.chave] = b;
    gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  return linha;
}

} // namespace corpo_das_abas

GtkWidget* criarCorpoDaAba(EstadoHabilidades& e, const std::string& chave) {
  using namespace corpo_das_abas;
  instalarEstilos();
  auto corpo = std::make_unique<CorpoDaAba>();
  CorpoDaAba& c = *corpo;
  c.chave = chave;
  const bool fixa = e.opcoes.categoriaFixa.has_value();
  c.caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(c.caixa, ("habilidades-aba-" + chave).c_str());
  if (!fixa) {
    c.resumo = linhaDoResumo(c);
    gtk_box_pack_start(GTK_BOX(c.caixa), c.resumo, FALSE, FALSE, 0);
  }
  if (!e.opcoes.busca) gtk_box_pack_start(GTK_BOX(c.caixa), linhaDaBusca(e, c), FALSE, FALSE, 0);
  if (!fixa || chave != "habilidade") gtk_box_pack_start(GTK_BOX(c.caixa), linhaDosFiltros(e, c), FALSE, FALSE, 0);
  if (chave == "mcp" || chave == "conexao") {
    c.relatorios = gtk::botaoDeLinha(("habilidades-relatorios-" + chave).c_str(), "x-office-calendar-symbolic",
                                     t("Relatórios programados"));
    atk_object_set_name(gtk_widget_get_accessible(c.relatorios), t("Relatórios programados"));
    AppState* app = &e.app;
    GtkWidget* r = c.relatorios;
    gtk::aoClicar(c.relatorios, [app, r] { abrirRelatoriosProgramados(*app, r); });
    gtk_widget_show_all(c.relatorios);
    gtk_widget_set_no_show_all(c.relatorios, TRUE);
    gtk_box_pack_start(GTK_BOX(c.caixa), c.relatorios, FALSE, FALSE, 0);
  }
  if (chave == "mcp") {
    EstadoHabilidades* pe = &e;
    c.servidores = MeusServidoresMcp(e.app, {.busca = e.busca(),
                                             .filtro = chaveDoFiltro(e, chave),
                                             .carregarLoja = e.opcoes.carregarLoja,
                                             .habilidades = {},
                                             .abrirHabilidade = [pe](const ValorJson& x) { abrirFicha(*pe, x); }});
    gtk_box_pack_start(GTK_BOX(c.caixa), c.servidores, FALSE, FALSE, 0);
  }
  c.mensagem = gtk_label_new("");
  gtk_widget_set_name(c.mensagem, ("habilidades-mensagem-" + chave).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(c.mensagem), TRUE);
  gtk_label_set_justify(GTK_LABEL(c.mensagem), GTK_JUSTIFY_CENTER);
  GtkStyleContext* st = gtk_widget_get_style_context(c.mensagem);
  gtk_style_context_add_class(st, "dim-label");
  gtk_style_context_add_class(st, "habilidades-mensagem");
  gtk_widget_set_no_show_all(c.mensagem, TRUE);
  gtk_box_pack_start(GTK_BOX(c.caixa), c.mensagem, FALSE, FALSE, 0);
  c.conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(c.conteudo, ("habilidades-conteudo-" + chave).c_str());
  gtk_box_pack_start(GTK_BOX(c.caixa), c.conteudo, FALSE, FALSE, 0);
  e.vista->corpos.push_back(std::move(corpo));
  return c.caixa;
}

void soltarVista(EstadoHabilidades& e) {
  if (!e.vista) return;
  if (e.vista->ouvinteMcp) Mcp::instance().removerOuvinte(std::exchange(e.vista->ouvinteMcp, 0));
  if (e.vista->buscaExterna && e.vista->sinalDaBusca)
    g_signal_handler_disconnect(e.vista->buscaExterna, std::exchange(e.vista->sinalDaBusca, 0));
  if (e.vista->buscaExterna) g_object_remove_weak_pointer(G_OBJECT(e.vista->buscaExterna),
                                                          reinterpret_cast<gpointer*>(&e.vista->buscaExterna));
  e.vista->buscaExterna = nullptr;
}

void EstadoHabilidades::repintar() {
  using namespace corpo_das_abas;
  if (!montada() || !vista) return;
  VistaDasAbas& v = *vista;
  if (v.espera) {
    gtk_widget_set_visible(v.espera, carregando);
    gtk_widget_set_visible(v.conteudo, !carregando);
  }
  if (v.rotulos[0].botao) {
    int ligadas = 0;
    std::vector<ValorJson> conexoes;
    for (const ValorJson& x : catalogo) {
      ligadas += flagDaHabilidade(x, "ligada");
      if (categoriaDaHabilidade(x) == "conexao") conexoes.push_back(x);
    }
    int conectados = 0;
    for (const GrupoDeProvedor& g : porProvedor(conexoes)) conectados += g.conectado();
    int servidores = 0;
    for (const ServidorMcp& s : Mcp::instance().externos()) servidores += s.ligado;
    const int contagens[3] = {ligadas, conectados, servidores};
    static const char* const kRotulos[3] = {"Habilidades", "Conexões", "MCP"};
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(contagens[i]);
      gtk::definirTexto(v.rotulos[static_cast<std::size_t>(i)].contagem, n);
      atk_object_set_name(gtk_widget_get_accessible(v.rotulos[static_cast<std::size_t>(i)].botao),
                          (std::string(t(kRotulos[i])) + ": " + n).c_str());
    }
  }
  for (auto& c : v.corpos) pintarCorpo(*this, *c);
}

} // namespace zerezi
