#include "ui/agentes_encontrados/agentes_encontrados.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "agentes_encontrados/adocao.hpp"
#include "agentes_encontrados/descoberta.hpp"
#include "agentes_encontrados/varredura.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"
#include "ui/agentes_encontrados/projetos_oferecidos.hpp"
#include "ui/agentes_encontrados/revisao_do_agente.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

constexpr const char* kLidoNasPastas =
    "Nas pastas marcadas: AGENTS.md, CLAUDE.md, GEMINI.md, .codex/AGENTS.md, .claude/agents/*.md, "
    ".claude/skills/*/SKILL.md, .codex/skills/*/SKILL.md, .cursor/rules e .github/copilot-instructions.md. Até 4 "
    "níveis; sem seguir links.";
constexpr const char* kLidoNasFerramentas =
    "Configurações de ferramentas externas: apenas os nomes cadastrados; comandos, tokens e variáveis não são "
    "importados. Arquivos .env, histórico de conversas e chaves não entram na busca.";
constexpr const char* kReferencia =
    "Referência encontrada. Configure a conexão em Personalizar para usá-la; nenhum processo será iniciado pela "
    "descoberta.";

GtkWidget* rotuloEncontrados(const char* nome, const std::string& texto, const char* classe = nullptr) {
  GtkWidget* l = conta_extra::rotulo(nome, texto, classe && std::string(classe) == "dim-label");
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

GtkWidget* linhaDeMarcar(const char* nome, const std::string& titulo, const std::string& subtitulo, bool ativa) {
  GtkWidget* c = gtk_check_button_new();
  gtk_widget_set_name(c, nome);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t1), TRUE);
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  if (!subtitulo.empty()) {
    GtkWidget* t2 = gtk_label_new(subtitulo.c_str());
    gtk_label_set_xalign(GTK_LABEL(t2), 0);
    gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(t2), PANGO_WRAP_WORD_CHAR);
    gtk_style_context_add_class(gtk_widget_get_style_context(t2), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(c), textos);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c), ativa);
  atk_object_set_name(gtk_widget_get_accessible(c), titulo.c_str());
  if (!subtitulo.empty()) atk_object_set_description(gtk_widget_get_accessible(c), subtitulo.c_str());
  return c;
}

struct PaginaEncontrados {
  AppState& estado;
  bool embutida = false;
  GtkWidget* raiz = nullptr;

  std::string conta;
  std::set<std::string> escolhidos;
  std::vector<Projeto> pastasAvulsas;
  std::shared_ptr<BuscaDeAgentes> busca = std::make_shared<BuscaDeAgentes>();
  std::vector<AgenteEncontrado> encontrados;
  bool incluirPessoais = false;
  bool incluirServicos = false;
  bool incluirMcp = true;
  bool ocupado = false;
  bool escaneou = false;
  bool parcial = false;
  std::string erro;

  GtkWidget* projetos = nullptr;
  GtkWidget* escolherPasta = nullptr;
  GtkWidget* pessoais = nullptr;
  GtkWidget* mcp = nullptr;
  GtkWidget* servicos = nullptr;
  GtkWidget* escanear = nullptr;
  GtkWidget* rotuloEscanear = nullptr;
  GtkWidget* iconeEscanear = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* rotuloErro = nullptr;
  GtkWidget* rotuloParcial = nullptr;
  GtkWidget* rotuloVazio = nullptr;
  GtkWidget* cartoes = nullptr;
  // What the project rows were drawn from: a change of the registry redraws them.
  std::string assinaturaDosProjetos;

  base::Ouvivel::Id ouvinteEstado = 0;
  base::Ouvivel::Id ouvinteProjetos = 0;
  // Dropped with the page: late answers never resume.
  base::EscopoDeTarefas tarefas;

  // Cleared when the page goes: work that outlives it looks here first.
  std::shared_ptr<PaginaEncontrados*> eu = std::make_shared<PaginaEncontrados*>(this);

  bool mostrada() const { return raiz != nullptr; }

  std::string contaAtual() const {
    const auto& c = sincronizacaoDaConta(estado).conta;
    return sincronizacaoDaConta(estado).contaDasConversas() + "#" + (c ? c->id : std::string());
  }

  std::vector<Projeto> oferecidos() const {
    const auto& registro = Projetos::instance();
    const std::optional<Projeto> atual = Permissoes::naCercaDaDazudir() ? std::nullopt : registro.atual;
    return agentes_ui::projetosOferecidos(atual, registro.recentes, registro.conhecidos, pastasAvulsas,
                                          Projetos::esteAparelho());
  }

  // ---- drawing ----

  void desenharProjetos() {
    const auto lista = oferecidos();
    std::string assinatura;
    for (const auto& p : lista)
      assinatura +=
          p.identidadeEstavel() + '\x1f' + p.nomeVisivel() + '\x1f' + agentes_ui::ondeMoraOProjeto(p) + '\x1e';
    if (assinatura == assinaturaDosProjetos) return;
    assinaturaDosProjetos = assinatura;
    gtk::esvaziar(projetos);
    for (const auto& p : lista) {
      const std::string id = p.identidadeEstavel();
      const std::string apelido = base::aparar(p.apelido);
      GtkWidget* linha = linhaDeMarcar(("agentes-projeto-" + id).c_str(), apelido.empty() ? p.nome : apelido,
                                       agentes_ui::ondeMoraOProjeto(p), escolhidos.count(id) > 0);
      g_signal_connect_data(
          linha, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
            auto* id = static_cast<std::string*>(d);
            auto* pg = static_cast<PaginaEncontrados*>(g_object_get_data(G_OBJECT(b), "zerezi-pagina"));
            if (!pg) return;
            if (gtk_toggle_button_get_active(b))
              pg->escolhidos.insert(*id);
            else
              pg->escolhidos.erase(*id);
            pg->desenhar();
          }),
          new std::string(id), +[](gpointer d, GClosure*) { delete static_cast<std::string*>(d); }, GConnectFlags(0));
      g_object_set_data(G_OBJECT(linha), "zerezi-pagina", this);
      gtk_box_pack_start(GTK_BOX(projetos), linha, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(projetos);
  }

  GtkWidget* cartao(const AgenteEncontrado& a) {
    GtkWidget* quadro = gtk_frame_new(nullptr);
    gtk_widget_set_name(quadro, ("agente-cartao-" + a.id).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(quadro), "view");
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 12);
    GtkWidget* nome = rotuloEncontrados("agente-nome", a.nome);
    gtk_style_context_add_class(gtk_widget_get_style_context(nome), "agentes-nome");
    gtk_box_pack_start(GTK_BOX(caixa), nome, FALSE, FALSE, 0);
    const std::string origem = a.projeto ? a.origem + " · " + a.projeto->caminho : a.origem;
    gtk_box_pack_start(GTK_BOX(caixa), rotuloEncontrados("agente-origem", origem, "dim-label"), FALSE, FALSE, 0);
    if (!a.caminhoConfig.empty())
      gtk_box_pack_start(GTK_BOX(caixa), rotuloEncontrados("agente-config", a.caminhoConfig, "dim-label"), FALSE, FALSE,
                         0);
    const std::string resumo = a.resumo();
    if (!resumo.empty()) {
      GtkWidget* r = rotuloEncontrados("agente-resumo", resumo);
      gtk_label_set_lines(GTK_LABEL(r), 4);
      gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
    }
    for (const auto& f : a.fontes)
      gtk_box_pack_start(GTK_BOX(caixa), rotuloEncontrados("agente-fonte", f.caminho, "agentes-fonte"), FALSE, FALSE,
                         0);
    if (!a.ferramentas.empty()) {
      std::string lista;
      for (const auto& f : a.ferramentas) lista += (lista.empty() ? "" : ", ") + f;
      gtk_box_pack_start(GTK_BOX(caixa),
                         rotuloEncontrados("agente-ferramentas", std::string(t("Ferramentas")) + ": " + lista), FALSE,
                         FALSE, 0);
    }
    if (a.referencia)
      gtk_box_pack_start(GTK_BOX(caixa), rotuloEncontrados("agente-referencia", t(kReferencia), "dim-label"), FALSE,
                         FALSE, 0);
    GtkWidget* botao = gtk_button_new_with_label(a.referencia ? t("Ver referência") : t("Usar este agente"));
    gtk_widget_set_name(botao, ("agente-usar-" + a.id).c_str());
    gtk_widget_set_halign(botao, GTK_ALIGN_END);
    atk_object_set_name(
        gtk_widget_get_accessible(botao),
        (std::string(a.referencia ? t("Ver referência") : t("Usar este agente")) + ": " + a.nome).c_str());
    if (!a.referencia) gtk_style_context_add_class(gtk_widget_get_style_context(botao), "suggested-action");
    gtk::aoClicar(botao, [this, a] {
      if (!ocupado) tarefas.disparar(revisar(a), "usar o agente encontrado");
    });
    gtk_box_pack_start(GTK_BOX(caixa), botao, FALSE, FALSE, 4);
    gtk_container_add(GTK_CONTAINER(quadro), caixa);
    return quadro;
  }

  void desenharResultados() {
    gtk::esvaziar(cartoes);
    for (const auto& a : encontrados) gtk_box_pack_start(GTK_BOX(cartoes), cartao(a), FALSE, FALSE, 0);
    gtk_widget_show_all(cartoes);
  }

  // The flags and texts; the rows and cards keep their widgets.
  void desenhar() {
    if (!mostrada()) return;
    desenharProjetos();
    const bool algumaFonte = incluirPessoais || incluirMcp || [&] {
      for (const auto& p : oferecidos())
        if (escolhidos.count(p.identidadeEstavel())) return true;
      return false;
    }();
    gtk_widget_set_sensitive(projetos, !ocupado);
    for (GtkWidget* w : {escolherPasta, pessoais, mcp, servicos}) gtk_widget_set_sensitive(w, !ocupado);
    gtk_widget_set_sensitive(cartoes, !ocupado);
    gtk_widget_set_sensitive(escanear, !ocupado && algumaFonte);
    gtk::definirTexto(rotuloEscanear, escaneou ? t("Reescanear") : t("Procurar agentes"));
    atk_object_set_name(gtk_widget_get_accessible(escanear), escaneou ? t("Reescanear") : t("Procurar agentes"));
    gtk_widget_set_visible(iconeEscanear, !ocupado);
    gtk_widget_set_visible(giro, ocupado);
    if (ocupado)
      gtk_spinner_start(GTK_SPINNER(giro));
    else
      gtk_spinner_stop(GTK_SPINNER(giro));
    gtk::definirTexto(rotuloErro, erro);
    gtk_widget_set_visible(rotuloErro, !erro.empty());
    gtk_widget_set_visible(rotuloParcial, parcial);
    gtk_widget_set_visible(rotuloVazio, escaneou && encontrados.empty());
  }

  // ---- actions ----

  base::Tarefa<void> adicionar() {
    auto escolha = largura::escolherNoSistema(raiz, t("Escolher pasta"), largura::EscolhaNoSistema::pasta);
    const std::optional<std::string> pasta = co_await std::move(escolha);
    if (!pasta || pasta->empty() || !mostrada()) co_return;
    Projeto p = agentes_ui::pastaAvulsa(*pasta, Projetos::esteAparelho());
    escolhidos.insert(p.identidadeEstavel());
    pastasAvulsas.push_back(std::move(p));
    desenhar();
  }

  base::Tarefa<void> escanearAgora() {
    const std::string notada = conta;
    ocupado = true;
    erro.clear();
    encontrados.clear();
    desenharResultados();
    desenhar();
    std::vector<Projeto> lista;
    for (const auto& p : oferecidos())
      if (escolhidos.count(p.identidadeEstavel())) lista.push_back(p);
    // The scan may be replaced meanwhile; this one stays alive to answer.
    std::shared_ptr<BuscaDeAgentes> essa = busca;
    bool falhou = false;
    std::optional<ResultadoDescoberta> resposta;
    try {
      auto b = essa->buscar(std::move(lista),
                            OpcoesDaBusca{.mcp = incluirMcp, .pessoais = incluirPessoais, .servicos = incluirServicos});
      resposta = co_await std::move(b);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      falhou = true;
    }
    if (!mostrada()) co_return;
    if (contaAtual() == notada) {
      if (resposta) {
        encontrados = resposta->agentes;
        parcial = resposta->parcial || resposta->erros > 0;
        escaneou = true;
      } else if (falhou) {
        erro = t("Não foi possível concluir a busca. Confira as permissões e a conexão SSH.");
      }
      desenharResultados();
    }
    ocupado = false;
    desenhar();
  }

  base::Tarefa<void> revisar(AgenteEncontrado agente) {
    const std::string notada = contaAtual();
    auto revisao = revisarAgenteEncontrado(raiz, agente.nome, agente.regras(), agente.referencia);
    const bool usar = co_await std::move(revisao);
    if (!usar || !mostrada() || contaAtual() != notada || ocupado) co_return;
    ocupado = true;
    desenhar();
    // Once begun, the adoption ends even when the page closes meanwhile.
    base::disparar(adotar(eu, estado, std::move(agente), notada), "usar o agente encontrado");
  }

  static base::Tarefa<void> adotar(std::shared_ptr<PaginaEncontrados*> eu, AppState& estado, AgenteEncontrado agente,
                                   std::string notada) {
    const std::string contaDoPerfil = contaDosPerfis(estado);
    bool falhou = false;
    bool feito = false;
    try {
      auto destino = agentes_encontrados::registrarDestinoEncontrado(agente);
      co_await std::move(destino);
      if (*eu && (*eu)->contaAtual() == notada) {
        auto uso =
            agentes_encontrados::usarPerfilEncontrado(agentes_encontrados::perfilDoAgente(agente, contaDoPerfil));
        co_await std::move(uso);
        feito = true;
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      falhou = true;
    }
    PaginaEncontrados* pg = *eu;
    if (!pg) co_return;
    if (falhou) pg->erro = agentes_ui::avisoDeFalhaDaAdocao();
    pg->ocupado = false;
    pg->desenhar();
    if (!feito) co_return;
    GtkWidget* janela = gtk_widget_get_toplevel(pg->raiz);
    agentes_ui::voltarAConversa();
    // A window of its own would hide the conversation now open beneath it.
    if (pg->embutida && GTK_IS_WINDOW(janela) &&
        g_strcmp0(gtk_widget_get_name(janela), "janela-agentes-encontrados") == 0)
      gtk_widget_destroy(janela);
  }

  void mudou() {
    const std::string agora = contaAtual();
    if (agora != conta) {
      busca->cancelar();
      busca = std::make_shared<BuscaDeAgentes>();
      if (!mostrada()) return;
      conta = agora;
      encontrados.clear();
      escolhidos.clear();
      pastasAvulsas.clear();
      escaneou = false;
      parcial = false;
      erro.clear();
      desenharResultados();
      assinaturaDosProjetos.clear();
    }
    desenhar();
  }

  void parar() {
    if (ouvinteEstado) nucleo(estado).removerOuvinte(ouvinteEstado);
    if (ouvinteProjetos) Projetos::instance().removerOuvinte(ouvinteProjetos);
    ouvinteEstado = ouvinteProjetos = 0;
    if (busca) busca->cancelar();
    *eu = nullptr;
    raiz = nullptr;
  }
};

void instalarEstilosDosEncontrados() {
  static const bool feito =
      gtk::instalarCss("label.agentes-nome { font-weight: 600; font-size: 1.1em; }"
                       "label.agentes-titulo { font-weight: 700; font-size: 1.5em; }"
                       "label.agentes-fonte { font-family: monospace; font-size: 0.85em; opacity: 0.8; }"
                       "label.agentes-erro { color: @error_color; }");
  (void)feito;
}

} // namespace

GtkWidget* AgentesEncontradosPage(AppState& estado, bool embutida) {
  instalarEstilosDosEncontrados();
  auto* p = new PaginaEncontrados{.estado = estado, .embutida = embutida};
  p->conta = p->contaAtual();

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 12);
  GtkWidget* titulo = rotuloEncontrados("agentes-titulo", t("Escolha onde procurar"), "agentes-titulo");
  gtk_box_pack_start(GTK_BOX(corpo), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo),
                     rotuloEncontrados("agentes-explicacao",
                                       t("Busca somente de leitura. As regras ficam neste aparelho até você escolher "
                                         "Usar este agente."),
                                       "dim-label"),
                     FALSE, FALSE, 0);

  GtkWidget* previa = gtk_expander_new(t("O que será lido"));
  gtk_widget_set_name(previa, "agentes-previa-fontes");
  GtkWidget* previaCaixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_top(previaCaixa, 6);
  GtkWidget* lido = rotuloEncontrados("agentes-previa-pastas", t(kLidoNasPastas));
  gtk_label_set_selectable(GTK_LABEL(lido), TRUE);
  gtk_box_pack_start(GTK_BOX(previaCaixa), lido, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(previaCaixa),
                     rotuloEncontrados("agentes-previa-ferramentas", t(kLidoNasFerramentas), "dim-label"), FALSE, FALSE,
                     0);
  gtk_container_add(GTK_CONTAINER(previa), previaCaixa);
  gtk_box_pack_start(GTK_BOX(corpo), previa, FALSE, FALSE, 0);

  p->projetos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(p->projetos, "agentes-projetos");
  gtk_box_pack_start(GTK_BOX(corpo), p->projetos, FALSE, FALSE, 0);

  p->escolherPasta = gtk_button_new_with_label(t("Escolher pasta"));
  gtk_widget_set_name(p->escolherPasta, "agentes-escolher-pasta");
  gtk_button_set_image(GTK_BUTTON(p->escolherPasta),
                       gtk_image_new_from_icon_name("folder-open-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(p->escolherPasta), TRUE);
  gtk_widget_set_halign(p->escolherPasta, GTK_ALIGN_START);
  gtk::aoClicar(p->escolherPasta, [p] {
    if (!p->ocupado) p->tarefas.disparar(p->adicionar(), "escolher a pasta dos agentes");
  });
  gtk_box_pack_start(GTK_BOX(corpo), p->escolherPasta, FALSE, FALSE, 0);

  const auto opcao = [&](const char* nome, const char* titulo, const char* subtitulo, bool PaginaEncontrados::*campo) {
    GtkWidget* c = linhaDeMarcar(nome, t(titulo), t(subtitulo), p->*campo);
    gtk::aoClicar(c, [p, c, campo] {
      p->*campo = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c));
      p->desenhar();
    });
    gtk_box_pack_start(GTK_BOX(corpo), c, FALSE, FALSE, 0);
    return c;
  };
  p->pessoais = opcao("agentes-pessoais", "Incluir configurações pessoais",
                      "Somente regras e habilidades em ~/.claude e ~/.codex, e nomes nos arquivos de configuração. No "
                      "SSH, usa a pasta pessoal da conexão selecionada.",
                      &PaginaEncontrados::incluirPessoais);
  p->mcp = opcao("agentes-mcp", "Incluir ferramentas externas",
                 "Nomes de .mcp.json, .cursor/mcp.json, .vscode/mcp.json, .codex/config.toml e Claude Desktop; "
                 "catálogo já conectado ao Zerezi.",
                 &PaginaEncontrados::incluirMcp);
  p->servicos = opcao("agentes-servicos", "Incluir serviços da VPS",
                      "Somente nomes: serviços em execução, contêineres, /etc/cron.d e /opt/*/agents. Não lê comandos "
                      "de inicialização nem conteúdo de tarefas agendadas.",
                      &PaginaEncontrados::incluirServicos);

  p->escanear = gtk_button_new();
  gtk_widget_set_name(p->escanear, "agentes-escanear");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->escanear), "suggested-action");
  gtk_widget_set_halign(p->escanear, GTK_ALIGN_START);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  p->iconeEscanear = gtk_image_new_from_icon_name("find-location-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_no_show_all(p->iconeEscanear, TRUE);
  p->giro = gtk_spinner_new();
  gtk_widget_set_name(p->giro, "agentes-escanear-giro");
  gtk_widget_set_no_show_all(p->giro, TRUE);
  p->rotuloEscanear = gtk_label_new(t("Procurar agentes"));
  gtk_box_pack_start(GTK_BOX(dentro), p->iconeEscanear, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), p->giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), p->rotuloEscanear, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(p->escanear), dentro);
  gtk::aoClicar(p->escanear, [p] {
    if (!p->ocupado) p->tarefas.disparar(p->escanearAgora(), "procurar agentes");
  });
  gtk_box_pack_start(GTK_BOX(corpo), p->escanear, FALSE, FALSE, 4);

  p->rotuloErro = rotuloEncontrados("agentes-erro", "", "agentes-erro");
  p->rotuloParcial = rotuloEncontrados("agentes-parcial",
                                       t("Busca parcial: alguma fonte não pôde ser lida ou atingiu o limite. Escolha "
                                         "pastas menores e confira a conexão."),
                                       "dim-label");
  p->rotuloVazio = rotuloEncontrados("agentes-encontrados-vazio", t("Nenhum agente encontrado nas fontes escolhidas."));
  for (GtkWidget* w : {p->rotuloErro, p->rotuloParcial, p->rotuloVazio}) {
    gtk_widget_set_no_show_all(w, TRUE);
    gtk_box_pack_start(GTK_BOX(corpo), w, FALSE, FALSE, 0);
  }
  p->cartoes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->cartoes, "agentes-cartoes");
  gtk_box_pack_start(GTK_BOX(corpo), p->cartoes, FALSE, FALSE, 0);

  GtkWidget* pagina = conta_extra::pagina(
      "pagina-agentes-encontrados", conta_extra::cabecalho(t("Agentes encontrados"), embutida), Miolo(corpo, 900));
  p->raiz = pagina;
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-agentes-encontrados", p, [](gpointer d) {
    auto* pg = static_cast<PaginaEncontrados*>(d);
    pg->parar();
    delete pg;
  });
  g_signal_connect(pagina, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<PaginaEncontrados*>(d)->parar(); }), p);
  p->ouvinteEstado = nucleo(estado).adicionarOuvinte([p] { p->mudou(); });
  p->ouvinteProjetos = Projetos::instance().adicionarOuvinte([p] { p->desenhar(); });
  gtk_widget_show_all(pagina);
  gtk_widget_show(p->iconeEscanear);
  p->desenhar();
  return pagina;
}

} // namespace zerezi
