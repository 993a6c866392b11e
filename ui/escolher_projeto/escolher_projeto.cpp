#include "ui/escolher_projeto/escolher_projeto.hpp"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <variant>

#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/formulario_ssh/formulario_ssh.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pasta_rede/procurando.hpp"
#include "ui/pasta_remota/pasta_remota.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace {

// How the selector closed: a project, an action word, or a row's menu entry.
struct AcaoDoProjetoEscolhida {
  std::string acao; // "remover"
  Projeto projeto;
};
using EscolhaDoSeletor = std::variant<Projeto, std::string, AcaoDoProjetoEscolhida>;

bool pastaAusente(const Projeto& p) { return p.pastaEstado && p.pastaEstado->ausenteDesde; }

using VivoDoSeletor = gtk::WidgetVivo;

GtkWidget* linhaDeAcao(const char* icone, const std::string& texto, const char* nome, std::function<void()> aoTocar) {
  GtkWidget* b = gtk::botaoDeLinha(nome, icone, texto);
  gtk_box_pack_end(GTK_BOX(gtk_bin_get_child(GTK_BIN(b))),
                   gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_widget_set_tooltip_text(b, texto.c_str());
  gtk::aoClicar(b, std::move(aoTocar));
  return b;
}

// The content of one opening: the search and the archived flag live here.
class Seletor {
public:
  Seletor(AppState& estado, FiltroDoSeletorProjeto filtro, std::function<void(EscolhaDoSeletor)> escolher)
      : estado_(estado), filtro_(filtro), escolher_(std::move(escolher)) {}
  ~Seletor() {
    if (ouvinte_) Projetos::instance().removerOuvinte(ouvinte_);
  }

  GtkWidget* construir() {
    raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(raiz_, "escolher-projeto");
    gtk_container_set_border_width(GTK_CONTAINER(raiz_), 10);
    GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    const bool remoto = filtro_ == FiltroDoSeletorProjeto::remoto;
    gtk_box_pack_start(GTK_BOX(cabeca),
                       gtk_image_new_from_icon_name(remoto ? "network-server-symbolic" : "folder-symbolic",
                                                    GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    GtkWidget* titulo = gtk_label_new(t(remoto ? "Selecionar conexão" : "Selecionar projeto"));
    gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
    contagem_ = gtk_label_new("");
    gtk_widget_set_name(contagem_, "contagem-de-projetos");
    gtk_box_pack_end(GTK_BOX(cabeca), contagem_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), cabeca, FALSE, FALSE, 0);

    busca_ = gtk_search_entry_new();
    gtk_widget_set_name(busca_, "pesquisar-projetos");
    gtk_entry_set_placeholder_text(GTK_ENTRY(busca_), t("Pesquisar projetos"));
    atk_object_set_name(gtk_widget_get_accessible(busca_), t("Pesquisar projetos"));
    gtk_widget_set_no_show_all(busca_, TRUE);
    g_signal_connect(busca_, "search-changed", G_CALLBACK(+[](GtkSearchEntry*, gpointer d) {
                       static_cast<Seletor*>(d)->redesenhar();
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(raiz_), busca_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
    lista_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_container_add(GTK_CONTAINER(rolagem), lista_);
    gtk_box_pack_start(GTK_BOX(raiz_), rolagem, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    acoes_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), acoes_, FALSE, FALSE, 0);

    // Rows of folders found missing change while the selector is open.
    ouvinte_ = Projetos::instance().adicionarOuvinte([this] { redesenhar(); });
    redesenhar();
    gtk_widget_show_all(raiz_);
    if (gtk_widget_get_visible(busca_)) gtk_widget_grab_focus(busca_);
    return raiz_;
  }

private:
  void redesenhar() {
    auto& projetos = Projetos::instance();
    const auto fonte = projetosDoSeletor(projetos.recentes, filtro_);
    const std::string busca = gtk_entry_get_text(GTK_ENTRY(busca_));
    const auto arquivado = [this](const Projeto& p) { return projetosDasConversas(estado_).projetoEstaArquivado(p); };
    const auto listados = projetosListados(fonte, busca, mostrarArquivados_, arquivado);
    gtk_widget_set_visible(busca_, fonte.size() > 6);
    gtk::definirTexto(contagem_, std::to_string(listados.size()));

    gtk::esvaziar(lista_);
    const std::optional<Projeto> atual = Permissoes::naCercaDaDazudir() ? std::nullopt : projetos.atual;
    if (listados.empty()) {
      GtkWidget* vazio = gtk_label_new(t(base::aparar(busca).empty() ? "Nenhum projeto recente." : "Nada encontrado."));
      gtk_widget_set_name(vazio, "sem-projetos");
      gtk_box_pack_start(GTK_BOX(lista_), vazio, FALSE, FALSE, 8);
    }
    for (const auto& p : listados) gtk_box_pack_start(GTK_BOX(lista_), linhaDoProjeto(p, _mesmoProjeto(atual, p)), FALSE, FALSE, 0);

    gtk::esvaziar(acoes_);
    bool algumArquivado = false;
    for (const auto& p : fonte) algumArquivado = algumArquivado || arquivado(p);
    if (algumArquivado) {
      gtk_box_pack_start(GTK_BOX(acoes_),
                         linhaDeAcao("folder-symbolic", t(mostrarArquivados_ ? "Ocultar arquivados" : "Arquivados"),
                                     "acao-arquivados",
                                     [this] {
                                       mostrarArquivados_ = !mostrarArquivados_;
                                       redesenhar();
                                     }),
                         FALSE, FALSE, 0);
    }
    if (filtro_ != FiltroDoSeletorProjeto::remoto) {
      gtk_box_pack_start(GTK_BOX(acoes_), linhaDeAcao("folder-new-symbolic", t("Novo projeto"), "acao-novo-projeto",
                                                      [this] { escolher_(std::string("local")); }),
                         FALSE, FALSE, 0);
    }
    if (filtro_ == FiltroDoSeletorProjeto::todos) {
      gtk_box_pack_start(GTK_BOX(acoes_), linhaDeAcao("computer-symbolic", t("Pasta de outro aparelho meu"),
                                                      "acao-pasta-de-outro-aparelho",
                                                      [this] { escolher_(std::string("rede")); }),
                         FALSE, FALSE, 0);
    }
    if (filtro_ != FiltroDoSeletorProjeto::local) {
      gtk_box_pack_start(GTK_BOX(acoes_), linhaDeAcao("network-server-symbolic", t("Nova conexão SSH"),
                                                      "acao-nova-conexao-ssh", [this] { escolher_(std::string("ssh")); }),
                         FALSE, FALSE, 0);
    }
    if (filtro_ == FiltroDoSeletorProjeto::todos && !Permissoes::naCercaDaDazudir() && projetos.atual) {
      gtk_box_pack_start(GTK_BOX(acoes_), linhaDeAcao("edit-clear-symbolic", t("Trabalhar sem projeto"),
                                                      "acao-sem-projeto", [this] { escolher_(std::string("nenhum")); }),
                         FALSE, FALSE, 0);
    }
    gtk_widget_show_all(lista_);
    gtk_widget_show_all(acoes_);
  }

  GtkWidget* linhaDoProjeto(const Projeto& p, bool atual) {
    const bool ausente = pastaAusente(p);
    GtkWidget* botao = gtk_button_new();
    gtk_widget_set_name(botao, ("projeto-" + p.nome).c_str());
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    if (atual) gtk_style_context_add_class(gtk_widget_get_style_context(botao), "atual");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    const char* icone = ausente                       ? "folder-remote-symbolic"
                        : p.onde == OndeMora::ssh     ? "network-server-symbolic"
                        : p.onde == OndeMora::rede    ? "computer-symbolic"
                                                      : "folder-symbolic";
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* nome = gtk_label_new(nullptr);
    char* marcado = g_markup_printf_escaped(atual ? "<b>%s</b>" : "%s", p.nomeVisivel().c_str());
    gtk_label_set_markup(GTK_LABEL(nome), marcado);
    g_free(marcado);
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
    if (ausente) {
      GtkWidget* aviso = gtk_label_new(t("Pasta não encontrada"));
      gtk_style_context_add_class(gtk_widget_get_style_context(aviso), "dim-label");
      gtk_label_set_xalign(GTK_LABEL(aviso), 0);
      gtk_box_pack_start(GTK_BOX(textos), aviso, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    if (!ausente) {
      GtkWidget* origem = gtk_label_new(_origemDoProjeto(p).c_str());
      gtk_style_context_add_class(gtk_widget_get_style_context(origem), "dim-label");
      gtk_label_set_lines(GTK_LABEL(origem), 2);
      gtk_label_set_ellipsize(GTK_LABEL(origem), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(linha), origem, FALSE, FALSE, 0);
    }
    if (atual) gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU),
                                FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(botao), linha);
    const std::string dica = p.onde == OndeMora::ssh ? p.usuario + "@" + p.host + ":" + std::to_string(p.porta) + " · " + p.caminho
                                                     : p.caminho;
    gtk_widget_set_tooltip_text(botao, dica.c_str());
    atk_object_set_name(gtk_widget_get_accessible(botao), p.nomeVisivel().c_str());
    if (!ausente) {
      gtk::aoClicar(botao, [this, p] { escolher_(p); });
      return botao;
    }
    // A missing folder is not chosen by a tap: only its menu applies.
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(caixa), botao, TRUE, TRUE, 0);
    GtkWidget* mais = gtk::botaoDeIcone("view-more-symbolic", "menu-do-projeto-ausente", t("Pasta não encontrada"));
    gtk::aoClicar(mais, [this, p, mais] {
      base::disparar(
          [](Seletor* s, Projeto p, GtkWidget* ancora) -> base::Tarefa<void> {
            std::vector<largura::ItemNoPonteiro<std::string>> itens{
                {.icone = "user-trash-symbolic", .perigo = true, .rotulo = t("Remover da lista"), .valor = "remover"}};
            GtkAllocation a;
            gtk_widget_get_allocation(ancora, &a);
            int x = 0, y = 0;
            gtk_widget_translate_coordinates(ancora, gtk_widget_get_toplevel(ancora), 0, a.height, &x, &y);
            auto escolha = co_await largura::menuNoPonteiro<std::string>(ancora, largura::Ponto{double(x), double(y)},
                                                                         std::move(itens));
            if (escolha) s->escolher_(AcaoDoProjetoEscolhida{*escolha, p});
          }(this, p, mais),
          "menu do projeto ausente");
    });
    gtk_box_pack_end(GTK_BOX(caixa), mais, FALSE, FALSE, 0);
    return caixa;
  }

  AppState& estado_;
  FiltroDoSeletorProjeto filtro_;
  std::function<void(EscolhaDoSeletor)> escolher_;
  bool mostrarArquivados_ = false;
  base::Ouvivel::Id ouvinte_ = 0;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* contagem_ = nullptr;
  GtkWidget* busca_ = nullptr;
  GtkWidget* lista_ = nullptr;
  GtkWidget* acoes_ = nullptr;
};

base::Tarefa<bool> abrirEscolhido(AppState& estado, std::shared_ptr<VivoDoSeletor> vivo, std::string contaNoInicio,
                                  Projeto projeto) {
  auto& projetos = Projetos::instance();
  const auto contaMudou = [&] { return nucleo(estado).store.contaLocal() != contaNoInicio; };
  if (projeto.onde == OndeMora::local && daquiMesmo(projeto)) {
    auto conferir = conferirDiretorio(projeto.caminho);
    const std::optional<bool> existe = co_await std::move(conferir);
    if (!vivo->naTela() || contaMudou()) co_return false;
    if (!existe || !*existe) {
      avisarNoTopo(AvisoNoTopo{.texto = t(existe ? "Pasta não encontrada" : "Não foi possível acessar a pasta.")});
      co_return false;
    }
  }
  (void)estado;
  auto abrir = projetos.abrir(std::move(projeto));
  co_await std::move(abrir);
  co_return true;
}

// What the selector's choice leads to; true once a project became current.
base::Tarefa<bool> executarSeletor(AppState& estado, GtkWidget* ancora, FiltroDoSeletorProjeto filtro) {
  auto vivo = std::make_shared<VivoDoSeletor>(ancora);
  const std::string conta = nucleo(estado).store.contaLocal();
  base::disparar(Projetos::instance().conferirPastas(), "conferir as pastas dos projetos");
  auto seletor = std::make_shared<std::unique_ptr<Seletor>>();
  largura::ConstrutorDeEscolha<EscolhaDoSeletor> construir =
      [&estado, filtro, seletor](std::function<void(EscolhaDoSeletor)> escolher, std::function<void()>) {
        *seletor = std::make_unique<Seletor>(estado, filtro, std::move(escolher));
        GtkWidget* w = (*seletor)->construir();
        // The search and the flags live only while the selector is open.
        g_signal_connect_data(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                                static_cast<std::shared_ptr<std::unique_ptr<Seletor>>*>(d)->get()->reset();
                              }),
                              new std::shared_ptr<std::unique_ptr<Seletor>>(seletor),
                              [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<std::unique_ptr<Seletor>>*>(d); },
                              GConnectFlags{});
        return w;
      };
  auto abrirDropdown = largura::escolherNoDropdown<EscolhaDoSeletor>(ancora, std::move(construir),
                                                                     largura::OpcoesDoDropdown{.largura = 370, .alturaMax = 410});
  std::optional<EscolhaDoSeletor> escolha = co_await std::move(abrirDropdown);
  // A change of account while it was open abandons the choice.
  if (!escolha || nucleo(estado).store.contaLocal() != conta) co_return false;
  if (auto* acao = std::get_if<AcaoDoProjetoEscolhida>(&*escolha)) {
    auto esquecer = projetosRemotos(estado).esquecerConexao(acao->projeto);
    co_await std::move(esquecer);
    co_return false;
  }
  if (auto* palavra = std::get_if<std::string>(&*escolha)) {
    if (*palavra == "nenhum") {
      auto fechar = Projetos::instance().fechar();
      co_await std::move(fechar);
      co_return false;
    }
    if (!vivo->naTela()) co_return false;
    if (*palavra == "rede") {
      auto procurar = abrirPastaDeOutroAparelho(vivo->widget());
      std::optional<Projeto> pareado = co_await std::move(procurar);
      if (!pareado || nucleo(estado).store.contaLocal() != conta) co_return false;
      auto abrir = Projetos::instance().abrir(std::move(*pareado));
      co_await std::move(abrir);
      co_return true;
    }
    if (*palavra == "ssh") {
      auto conectar = abrirNovaConexaoSsh(vivo->widget());
      const bool aberto = co_await std::move(conectar);
      co_return aberto;
    }
    if (*palavra != "local") co_return false;
    // The dropdown is closed by now: the chooser gets the keys and clicks.
    auto abrir = abrirNovoProjetoLocal(vivo->widget());
    const bool aberto = co_await std::move(abrir);
    co_return aberto;
  }
  if (!vivo->naTela()) co_return false;
  auto abrir = abrirEscolhido(estado, vivo, conta, std::get<Projeto>(*escolha));
  const bool aberto = co_await std::move(abrir);
  co_return aberto;
}

base::Tarefa<void> conduzirSeletor(AppState& estado, GtkWidget* ancora, FiltroDoSeletorProjeto filtro,
                                   std::function<void(bool)> aoFechar) {
  bool escolheu = false;
  try {
    auto executar = executarSeletor(estado, ancora, filtro);
    escolheu = co_await std::move(executar);
  } catch (const std::exception& e) {
    escolheu = false;
    avisarNoTopo(AvisoNoTopo{.texto = std::string(t("Não consegui abrir o projeto")) + ": " + e.what()});
  }
  if (aoFechar) aoFechar(escolheu);
}

} // namespace

std::vector<Projeto> projetosDoSeletor(const std::vector<Projeto>& lista, FiltroDoSeletorProjeto filtro) {
  std::vector<Projeto> r;
  for (const auto& p : lista) {
    if (filtro == FiltroDoSeletorProjeto::local && p.onde == OndeMora::ssh) continue;
    if (filtro == FiltroDoSeletorProjeto::remoto && p.onde != OndeMora::ssh) continue;
    r.push_back(p);
  }
  return r;
}

bool _mesmoProjeto(const std::optional<Projeto>& atual, const Projeto& projeto) {
  return atual && atual->onde == projeto.onde && atual->caminho == projeto.caminho && atual->host == projeto.host &&
         atual->dono == projeto.dono;
}

std::string _origemDoProjeto(const Projeto& p) {
  if (p.onde == OndeMora::ssh) {
    std::string r = "SSH · " + p.host;
    if (p.hospedadoNaNuvem()) r += std::string(" · ") + t("Nuvem");
    return r;
  }
  if (p.onde == OndeMora::rede) return t("Outro aparelho");
  if (daquiMesmo(p)) return t("Neste aparelho");
  const std::string dono = base::aparar(p.dono);
  return dono.empty() ? std::string(t("Outro aparelho")) : p.dono;
}

std::vector<Projeto> projetosListados(const std::vector<Projeto>& fonte, const std::string& busca, bool mostrarArquivados,
                                      const std::function<bool(const Projeto&)>& arquivado) {
  const std::string termo = base::minusculas(base::aparar(busca));
  std::vector<Projeto> r;
  for (const auto& p : fonte) {
    if (!mostrarArquivados && arquivado && arquivado(p)) continue;
    if (!termo.empty()) {
      const std::string texto = base::minusculas(p.nome + " " + p.caminho + " " + p.host + " " + p.usuario + " " + _origemDoProjeto(p));
      if (texto.find(termo) == std::string::npos) continue;
    }
    r.push_back(p);
  }
  return r;
}

base::Tarefa<std::optional<std::string>> escolherPastaNoSistema(GtkWidget* origem) {
  auto escolha = largura::escolherNoSistema(origem, t("Escolher pasta"), largura::EscolhaNoSistema::pasta);
  co_return co_await std::move(escolha);
}

base::Tarefa<std::optional<bool>> conferirDiretorio(std::string caminho) {
  auto conferir = [caminho]() -> std::optional<bool> {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return std::nullopt;
  };
  // Named first: a temporary awaited inside co_return is not safe here.
  const std::optional<bool> r = co_await base::emTrabalhador(std::move(conferir));
  co_return r;
}

base::Tarefa<bool> abrirNovoProjetoLocal(GtkWidget* origem) {
  auto escolher = escolherPastaNoSistema(origem);
  const std::optional<std::string> pasta = co_await std::move(escolher);
  if (!pasta) co_return false;
  auto& projetos = Projetos::instance();
  Projeto p;
  const auto barra = pasta->find_last_of('/');
  p.nome = projetos.nomeDisponivel(barra == std::string::npos ? *pasta : pasta->substr(barra + 1));
  p.caminho = *pasta;
  p.onde = OndeMora::local;
  auto abrir = projetos.abrir(std::move(p));
  co_await std::move(abrir);
  co_return true;
}

namespace {

// The folder question after an SSH connection: the path typed or browsed on
// the server, none when cancelled.
// `altura`: the project panel's question stands 10 pixels taller than the selector's.
base::Tarefa<std::optional<std::string>> perguntarPastaRemota(GtkWidget* origem, Terminal& terminal, Servidor servidor,
                                                              int altura) {
  largura::EsperaDoFechamento espera;
  auto resposta = std::make_shared<std::optional<std::string>>();
  auto vivo = std::make_shared<gtk::WidgetVivo>(origem);
  auto construir = [resposta, servidor, &terminal, vivo](std::function<void()> fechar) -> GtkWidget* {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 16);
    GtkWidget* titulo =
        gtk_label_new((std::string(t("Abrir projeto em")) + " " + servidor.usuario + "@" + servidor.host).c_str());
    gtk_widget_set_halign(titulo, GTK_ALIGN_START);
    gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(t("Caminho da pasta"));
    gtk_widget_set_halign(rotulo, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(caixa), rotulo, FALSE, FALSE, 0);
    GtkWidget* campo = gtk_entry_new();
    gtk_widget_set_name(campo, "caminho-da-pasta-remota");
    gtk_entry_set_text(GTK_ENTRY(campo), ("/home/" + servidor.usuario).c_str());
    atk_object_set_name(gtk_widget_get_accessible(campo), t("Caminho da pasta"));
    // A button beside the field, not an icon in it: GTK gives an entry's
    // icon neither a place in the Tab order nor a name a screen reader reads.
    GtkWidget* procurar = gtk::botaoDeIcone("folder-symbolic", "procurar-no-servidor", t("Procurar no servidor"));
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(linha), campo, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(linha), procurar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    struct Procura {
      Terminal* terminal;
      Servidor servidor;
      std::shared_ptr<gtk::WidgetVivo> vivo;
      GtkEntry* campo;
      base::EscopoDeTarefas escopo;
    };
    auto* procura = new Procura{&terminal, servidor, vivo, GTK_ENTRY(campo), {}};
    g_signal_connect_data(
        procurar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
          auto* p = static_cast<Procura*>(d);
          GtkEntry* e = p->campo;
          ClienteSsh* cliente = p->terminal->clienteSsh();
          if (!cliente || !p->vivo->naTela()) return;
          std::string inicio = base::aparar(gtk_entry_get_text(e));
          if (inicio.empty()) inicio = "/home/" + p->servidor.usuario;
          auto buscar = [](GtkEntry* campo, ClienteSsh* c, std::string de, std::string titulo) -> base::Tarefa<void> {
            gtk::WidgetVivo vivoCampo(GTK_WIDGET(campo));
            auto escolha = escolherPastaRemota(GTK_WIDGET(campo), *c, std::move(de), std::move(titulo));
            const std::optional<std::string> pasta = co_await std::move(escolha);
            if (pasta && vivoCampo.naTela()) gtk_entry_set_text(campo, pasta->c_str());
          };
          p->escopo.disparar(buscar(e, cliente, inicio, std::string(t("Pasta em")) + " " + p->servidor.host),
                             "procurar a pasta no servidor");
        }),
        procura, [](gpointer d, GClosure*) { delete static_cast<Procura*>(d); }, GConnectFlags{});
    const auto abrir = [resposta, campo, fechar] {
      *resposta = base::aparar(gtk_entry_get_text(GTK_ENTRY(campo)));
      fechar();
    };
    g_signal_connect_data(campo, "activate",
                          G_CALLBACK(+[](GtkEntry*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
                          new std::function<void()>(abrir),
                          [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
    GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(botoes, GTK_ALIGN_END);
    GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
    gtk_widget_set_name(cancelar, "cancelar-pasta-remota");
    gtk::aoClicar(cancelar, fechar);
    GtkWidget* ok = gtk_button_new_with_label(t("Abrir"));
    gtk_widget_set_name(ok, "abrir-pasta-remota");
    gtk_style_context_add_class(gtk_widget_get_style_context(ok), "suggested-action");
    gtk::aoClicar(ok, abrir);
    gtk_container_add(GTK_CONTAINER(botoes), cancelar);
    gtk_container_add(GTK_CONTAINER(botoes), ok);
    gtk_box_pack_end(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);
    g_signal_connect(caixa, "map", G_CALLBACK(+[](GtkWidget*, gpointer c) { gtk_widget_grab_focus(GTK_WIDGET(c)); }),
                     campo);
    return caixa;
  };
  largura::abrirPainel(construir, {.largura = 520, .altura = altura, .nome = "pasta-remota-do-projeto"}, espera.aviso());
  co_await espera;
  co_return *resposta;
}

} // namespace

std::string nomeDaPastaRemota(const std::string& caminho) {
  std::string resto = caminho;
  while (resto.size() > 1 && resto.back() == '/') resto.pop_back();
  const auto barra = resto.find_last_of('/');
  std::string nome = barra == std::string::npos ? resto : resto.substr(barra + 1);
  return nome.empty() ? caminho : nome;
}

base::Tarefa<bool> abrirNovaConexaoSsh(GtkWidget* origem, bool reusarConexao) {
  gtk::WidgetVivo vivo(origem);
  if (!vivo.naTela()) co_return false;
  const auto conversa = Terminal::conversaAtual() ? Terminal::conversaAtual()() : std::nullopt;
  Terminal& terminal = Terminais::instance().de(conversa.value_or(""));
  if (!reusarConexao || !terminal.conectado() || !terminal.clienteSsh() || !terminal.servidor) {
    auto formulario = conectarSsh(origem, terminal);
    const bool conectou = co_await std::move(formulario);
    if (!conectou) co_return false;
  }
  if (!terminal.servidor || !vivo.naTela()) co_return false;
  const Servidor servidor = *terminal.servidor;
  auto pergunta = perguntarPastaRemota(origem, terminal, servidor, reusarConexao ? 260 : 250);
  const std::optional<std::string> caminho = co_await std::move(pergunta);
  if (!caminho || caminho->empty()) co_return false;
  Projeto p;
  p.nome = nomeDaPastaRemota(*caminho);
  p.caminho = *caminho;
  p.onde = OndeMora::ssh;
  p.host = servidor.host;
  p.usuario = servidor.usuario;
  p.porta = servidor.porta;
  // No owner: on an SSH project it names only the product's cloud, and this
  // device's name would tell other devices the folder is here.
  p.chave = servidor.chave.value_or("");
  p.nome = Projetos::instance().nomeParaNovo(p);
  auto abrir = Projetos::instance().abrir(std::move(p));
  co_await std::move(abrir);
  co_return true;
}

void escolherProjeto(AppState& estado, GtkWidget* ancora, std::function<void(bool escolheu)> aoFechar,
                     FiltroDoSeletorProjeto filtro) {
  base::disparar(conduzirSeletor(estado, ancora, filtro, std::move(aoFechar)), "escolher projeto");
}

} // namespace zerezi
