#include "ui/conexoes_page/conexoes_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "core/terminal/terminal.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conexoes_central/central_de_lugares.hpp"
#include "ui/conexoes_page/lista_de_conexoes.hpp"
#include "ui/dialogo_host_nuvem/dialogo_host_nuvem.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/formulario_ssh/formulario_ssh.hpp"
#include "ui/pasta_rede/procurando.hpp"
#include "ui/sessao_ssh_da_conta/sessao_ssh_da_conta.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

constexpr guint kSegundosDaConsulta = 30;

// The loose terminal's form, filled from a project.
Servidor servidorDoFormulario(const Projeto& p) {
  Servidor s;
  s.apelido = p.nomeVisivel();
  s.host = p.host;
  s.porta = p.porta;
  s.usuario = p.usuario;
  if (!p.chave.empty()) s.chave = p.chave;
  return s;
}

base::Tarefa<bool> formularioSshPadrao(GtkWidget* contexto, const Projeto* pre) {
  OpcoesDoFormularioSsh o;
  o.lateral = true;
  o.exigirTeste = true;
  if (pre) o.pre = servidorDoFormulario(*pre);
  auto conexao = conectarSsh(contexto, Terminais::instance().de(""), std::move(o));
  co_return co_await std::move(conexao);
}

std::string horaDaLista(std::int64_t ms) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000);
  if (!d) return "";
  gchar* s = g_date_time_format(d, "%Y-%m-%d %H:%M:%S");
  std::string r = s ? s : "";
  g_free(s);
  g_date_time_unref(d);
  return r;
}

// The long tasks' state as the detail's second line says it.
const char* estadoDaMissaoNoDetalhe(const std::string& estado) {
  if (estado == "concluida") return "Concluída";
  if (estado == "pausada") return "Pausada";
  if (estado == "parada") return "Parada";
  if (estado == "limiteAtingido") return "Limite atingido";
  if (estado == "ativa") return "Em andamento";
  return "Tarefa aguardando";
}

} // namespace

namespace conexoes_page {
Escolhas& escolhas() {
  static Escolhas e{
      .pasta = [](GtkWidget* origem) { return escolherPastaNoSistema(origem); },
      .pastaDeOutroAparelho = [](GtkWidget* origem) { return abrirPastaDeOutroAparelho(origem); },
      .formularioSsh = formularioSshPadrao,
  };
  return e;
}
} // namespace conexoes_page

ListaDeConexoes::ListaDeConexoes(AppState& app) : app(app), nomeDoAparelho(Projetos::esteAparelho()) {
  GanchosDaNuvem g;
  g.avisar = [this](std::string texto) { avisar(texto); };
  g.confirmarChave = [](std::string destino,
                        CredencialSshNuvem credencial) -> base::Tarefa<std::optional<ChaveParaANuvem>> {
    auto dialogo = mostrarDialogoHostNaNuvem(std::move(destino), std::move(credencial));
    auto dados = co_await std::move(dialogo);
    if (!dados) co_return std::nullopt;
    co_return ChaveParaANuvem{dados->chavePem, dados->senha};
  };
  g.abrirSessao = [this](std::string conexaoId, std::string titulo) -> base::Tarefa<void> {
    Navegador* n = raiz ? navegadorDe(raiz) : Navegador::raiz();
    if (!n) n = Navegador::raiz();
    if (!n) co_return;
    auto abertura = abrirSessaoSshDaConta(this->app, *n, std::move(conexaoId), std::move(titulo));
    co_await std::move(abertura);
  };
  g.conectarDireto = [this](Projeto p) { return conectar(std::move(p)); };
  g.mudou = [this] { refazer(); };
  nuvem = std::make_unique<ConexoesNaNuvem>(app, std::move(g));
}

ListaDeConexoes::~ListaDeConexoes() { parar(); }

void ListaDeConexoes::comecar() {
  auto ouvir = [this](base::Ouvivel& o) { ouvintes.emplace_back(&o, o.adicionarOuvinte([this] { mudou(); })); };
  ouvir(Projetos::instance());
  ouvir(nucleo(app));
  ouvir(Permissoes::instance());
  ouvir(MissoesLongas::instance());
  ouvir(DiarioDeConexoes::instance().mudancas());
  for (Terminal* t : Terminais::instance().todos()) ouvir(*t);
  programarConsulta();
  olhar();
}

void ListaDeConexoes::parar() {
  vivo = false;
  for (auto& [o, id] : ouvintes) o->removerOuvinte(id);
  ouvintes.clear();
  if (consulta) g_source_remove(consulta);
  consulta = 0;
  if (refazerPendente) g_source_remove(refazerPendente);
  refazerPendente = 0;
}

void ListaDeConexoes::olhar() {
  escopo.disparar(olharEquipe(contaId(), ++geracaoDaEquipe), "olhar as salas da equipe");
  escopo.disparar(nuvem->olhar(), "olhar as conexões na nuvem");
}

void ListaDeConexoes::programarConsulta() {
  if (!sincronizacaoDaConta(app).syncProvider()) {
    if (consulta) g_source_remove(consulta);
    consulta = 0;
    return;
  }
  if (consulta) return;
  consulta = g_timeout_add_seconds(
      kSegundosDaConsulta,
      +[](gpointer d) -> gboolean {
        auto* l = static_cast<ListaDeConexoes*>(d);
        // A tick while a refresh runs starts nothing.
        if (!l->nuvem->carregando()) l->olhar();
        return G_SOURCE_CONTINUE;
      },
      this);
}

void ListaDeConexoes::mudou() {
  if (!vivo) return;
  programarConsulta();
  if (nuvem->contaMudou()) {
    esquecerEquipe();
    olhar();
  }
  refazer();
}

void ListaDeConexoes::refazer() {
  if (!vivo || refazerPendente) return;
  refazerPendente = g_idle_add(
      +[](gpointer d) -> gboolean {
        static_cast<ListaDeConexoes*>(d)->refazerAgora();
        return G_SOURCE_REMOVE;
      },
      this);
}

void ListaDeConexoes::avisar(const std::string& texto) {
  if (!vivo || !raiz) return;
  acoes::avisar(raiz, texto);
}

void ListaDeConexoes::seguro(base::Tarefa<void> acao, const char* oque) {
  escopo.disparar(
      [](ListaDeConexoes* l, base::Tarefa<void> a) -> base::Tarefa<void> {
        try {
          co_await std::move(a);
        } catch (const base::TarefaCancelada&) {
          throw;
        } catch (const std::exception&) {
          l->avisar(t("Não foi possível concluir a ação. Tente novamente."));
        }
      }(this, std::move(acao)),
      oque);
}

Terminal* ListaDeConexoes::terminalDe(const Projeto& projeto) const {
  return lista ? lista->terminalDe(projeto) : nullptr;
}

void ListaDeConexoes::calcularLugares() {
  FontesDosLugares f;
  f.projetos = &Projetos::instance();
  f.store = &nucleo(app).store;
  f.conversas = &listaDeConversas(app).conversations;
  f.terminais = &Terminais::instance();
  f.diario = &DiarioDeConexoes::instance();
  f.nomeDoAparelho = nomeDoAparelho;
  f.sessoes = nuvem->sessoes();
  f.salas = salas;
  f.estadoDosPcs = estadoDosPcs;
  for (const MissaoLonga& m : MissoesLongas::instance().tudo()) {
    // The request is kept in the stored record, whoever wrote it.
    const auto j = m.toJson();
    const auto pedido = j.find("pedido");
    f.missoes.push_back({.conversaId = m.conversaId,
                         .projetoId = m.projetoId,
                         .pedido = pedido != j.end() && pedido->is_string() ? pedido->get<std::string>() : "",
                         .estado = nomeDoEstadoDaMissao(m.estado)});
  }
  lista = std::make_unique<ListaDeLugares>(std::move(f));
  lugares = lista->lugares();
  projetosDoLugar = lista->projetosDoLugar();
  pastasDoLugar = lista->pastasDoLugar();
}

DadosDoDetalhe ListaDeConexoes::detalheDe(const LugarDeTrabalho& lugar) {
  DadosDoDetalhe d;
  d.lugar = lugar;
  const auto itP = projetosDoLugar.find(lugar.id);
  const Projeto* projeto = itP != projetosDoLugar.end() ? &itP->second : nullptr;
  std::string nome;
  if (projeto)
    nome = projeto->nome;
  else if (auto itF = pastasDoLugar.find(lugar.id); itF != pastasDoLugar.end())
    nome = itF->second;
  Terminal* terminal = projeto ? terminalDe(*projeto) : nullptr;
  const auto salasDoLugar = salasDe(lugar.id);

  std::vector<const Conversation*> conversas;
  if (!salasDoLugar.empty()) {
    // A team computer's place holds its rooms, not this device's chats.
  } else if (projeto) {
    conversas = lista->chatsDe(*projeto);
  } else {
    for (const auto& c : listaDeConversas(app).conversations)
      if (c.projeto == nome) conversas.push_back(&c);
    std::stable_sort(conversas.begin(), conversas.end(),
                     [](const Conversation* a, const Conversation* b) { return a->updatedAt > b->updatedAt; });
  }

  const char* tipo = "Projeto";
  switch (lugar.tipo) {
  case TipoDeLugar::projeto: tipo = "Projeto"; break;
  case TipoDeLugar::pasta: tipo = "Pasta"; break;
  case TipoDeLugar::ssh: tipo = "Servidor SSH"; break;
  case TipoDeLugar::compartilhada: tipo = "Compartilhada"; break;
  }
  d.informacoes.emplace_back("Tipo", t(tipo));
  if (projeto && !Projetos::instance().porNomeUnico(nome))
    d.informacoes.emplace_back("Conversas / tarefas longas",
                               t("Há lugares com o mesmo nome. Abra Conexões e selecione o destino."));
  if (projeto && projeto->remoto())
    d.informacoes.emplace_back("Autenticação", t(projeto->chave.empty() ? "Senha ou chave protegida" : "Chave SSH"));
  d.informacoes.emplace_back("Desde", lugar.desde ? horaDaLista(*lugar.desde) : t("Não disponível"));
  // The terminal layer does not measure its handshake yet.
  d.informacoes.emplace_back("Último handshake", t("Não disponível"));
  d.informacoes.emplace_back("SO / CPU / RAM", t("Não informado pelo host"));

  auto abrirConversa = [this](std::string id) {
    return [this, id] {
      seguro(
          [](ListaDeConexoes* l, std::string id) -> base::Tarefa<void> {
            auto abertura = operacoesDaBiblioteca(l->app).openConversation(id);
            co_await std::move(abertura);
            if (l->vivo) l->irAoChat();
          }(this, id),
          "abrir a conversa do lugar");
    };
  };
  for (const SalaNoPcCompartilhado* s : salasDoLugar)
    d.conversas.push_back({s->nome, t("IA compartilhada pela equipe"), [this, id = s->id] {
                             seguro(abrirChatCompartilhado(raiz, id), "abrir a sala da equipe");
                           }});
  for (const Conversation* c : conversas)
    d.conversas.push_back(
        {c->title.empty() ? t("Sem título") : c->title, horaDaLista(c->updatedAt), abrirConversa(c->id())});
  if (salasDoLugar.empty())
    for (const MissaoNoLugar* m : lista->tarefasDe(nome, projeto))
    d.tarefas.push_back({m->pedido, t(estadoDaMissaoNoDetalhe(m->estado)), abrirConversa(m->conversaId)});

  if (projeto && projeto->remoto())
    d.eventos = DiarioDeConexoes::instance().registros(destinoSsh(projeto->usuario, projeto->host, projeto->porta),
                                                       int(DiarioDeConexoes::kPorDestino));
  const bool cerca = Permissoes::instance().cerca();
  if (projeto && !projeto->remoto() && !projeto->naRede() && cerca) d.pastas = Permissoes::instance().pastas();
  if (projeto && (projeto->remoto() || projeto->naRede()))
    d.notaDasPastas = "O acesso remoto segue as permissões do host. A cerca local não autoriza pastas no servidor.";
  else
    d.notaDasPastas = cerca ? "Cerca local ativa. Só estas pastas estão liberadas."
                            : "Sem cerca local adicional. As permissões do sistema continuam valendo.";
  d.falhouAoGuardar = DiarioDeConexoes::instance().falhouAoGuardar();

  if (projeto && projeto->remoto()) {
    const bool ligado = lugar.estado == EstadoDoLugar::conectado;
    d.acoes.push_back({.nome = "detalhe-conectar",
                       .rotulo = t(ligado ? "Desconectar" : "Conectar"),
                       .icone = ligado ? "network-offline-symbolic" : "network-transmit-receive-symbolic",
                       .ativo = lugar.estado != EstadoDoLugar::conectando,
                       .aoTocar = [this, lugar, ligado] {
                         // Its failures are the form's or the terminal's to show.
                         escopo.disparar(agir(lugar, ligado ? AcaoDoLugar::desconectar : AcaoDoLugar::conectar, raiz),
                                         "conectar um lugar");
                       }});
  }
  d.acoes.push_back({.nome = "detalhe-conversa",
                     .rotulo = t(salasDoLugar.empty() ? "Nova conversa" : "Abrir conversa compartilhada"),
                     .icone = "mail-message-new-symbolic",
                     .aoTocar = [this, lugar] { seguro(agir(lugar, AcaoDoLugar::conversa, raiz), "nova conversa"); }});
  if (terminal && terminal->conectado()) {
    d.acoes.push_back({.nome = "detalhe-terminal", .rotulo = t("Abrir terminal"), .aoTocar = [this, terminal] {
                         entrar(*terminal);
                       }});
  } else if (const nlohmann::json* sessao = projeto ? nuvem->sessaoDe(*projeto) : nullptr;
             sessao && sessao->value("estado", "") == "ligada") {
    // The terminal of a connection the cloud holds is the cloud's.
    d.acoes.push_back({.nome = "detalhe-terminal",
                       .rotulo = t("Abrir terminal"),
                       .aoTocar = [this, p = *projeto, s = *sessao] { seguro(nuvem->anexar(p, s), "anexar à nuvem"); }});
  }
  if (lugar.tipo == TipoDeLugar::compartilhada && PaginasDosAjustes::tem("ia-do-meu-pc"))
    d.acoes.push_back({.nome = "detalhe-ia-do-meu-pc",
                       .rotulo = t("IA do meu PC"),
                       .icone = "computer-symbolic",
                       .aoTocar = [this] { PaginasDosAjustes::abrir("ia-do-meu-pc", app, raiz); }});
  if (projeto && projeto->remoto()) {
    const Projeto p = *projeto;
    const bool naNuvem = p.hospedadoNaNuvem();
    d.acoes.push_back({.nome = "detalhe-nuvem",
                       .rotulo = t(naNuvem ? "Tirar da nuvem" : "Zerezi segura na nuvem"),
                       .aoTocar = [this, p, naNuvem] {
                         if (naNuvem)
                           seguro(
                               [](ListaDeConexoes* l, Projeto p) -> base::Tarefa<void> {
                                 auto tirar = l->nuvem->tirarDaNuvem(std::move(p));
                                 co_await std::move(tirar);
                               }(this, p),
                               "tirar da nuvem");
                         else
                           seguro(nuvem->porNaNuvem(p), "pôr na nuvem");
                       }});
  }
  return d;
}

GtkWidget* ListaDeConexoes::novoDetalhe(const LugarDeTrabalho& lugar) {
  if (detalhe) g_object_remove_weak_pointer(G_OBJECT(detalhe), reinterpret_cast<gpointer*>(&detalhe));
  detalhe = DetalheDoLugar(detalheDe(lugar));
  idDoDetalhe = lugar.id;
  g_object_add_weak_pointer(G_OBJECT(detalhe), reinterpret_cast<gpointer*>(&detalhe));
  return detalhe;
}

void ListaDeConexoes::refazerAgora() {
  refazerPendente = 0;
  if (!vivo || !raiz) return;
  calcularLugares();
  if (!central) {
    EntradasDaCentral e;
    e.lugares = lugares;
    e.detalhe = [this](const LugarDeTrabalho& l) { return novoDetalhe(l); };
    e.aoAdicionar = [this](AbaDeLugares aba, GtkWidget* contexto) { seguro(adicionar(aba, contexto), "adicionar"); };
    e.aoAgir = [this](const LugarDeTrabalho& l, AcaoDoLugar acao, GtkWidget* contexto) {
      seguro(agir(l, acao, contexto), "agir num lugar");
    };
    e.carregando = nuvem->carregando();
    e.aoAtualizar = [this] { olhar(); };
    e.aoAbrir = [this](const LugarDeTrabalho& l) {
      if (l.id.starts_with(kPrefixoLugarEquipePc)) escopo.disparar(verPcEquipe(l.id), "ver o PC da equipe");
    };
    central = criarCentralDeLugares(std::move(e));
    gtk_box_pack_start(GTK_BOX(raiz), central, TRUE, TRUE, 0);
    gtk_widget_show_all(central);
    return;
  }
  atualizarCentralDeLugares(central, lugares, nuvem->carregando());
  // The detail the centre keeps for the same place gets the new data.
  if (!detalhe) return;
  for (const auto& l : lugares)
    if (l.id == idDoDetalhe) {
      atualizarDetalheDoLugar(detalhe, detalheDe(l));
      return;
    }
}

namespace {

GtkWidget* montarListaDeConexoes(AppState& estado) {
  auto* l = new ListaDeConexoes(estado);
  l->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(l->raiz, "lista-de-conexoes");
  g_signal_connect(l->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* l = static_cast<ListaDeConexoes*>(d);
                     l->parar();
                     if (l->detalhe)
                       g_object_remove_weak_pointer(G_OBJECT(l->detalhe), reinterpret_cast<gpointer*>(&l->detalhe));
                     l->raiz = l->central = l->detalhe = nullptr;
                     // An action may be the one closing the page: its frame goes after it returns.
                     g_idle_add(
                         +[](gpointer d) -> gboolean {
                           delete static_cast<ListaDeConexoes*>(d);
                           return G_SOURCE_REMOVE;
                         },
                         l);
                   }),
                   l);

  l->comecar();
  l->refazerAgora();
  gtk_widget_show_all(l->raiz);
  return l->raiz;
}

} // namespace

GtkWidget* ConexoesPage(AppState& estado, bool embutida) {
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, "conexoes-page");
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = gtk_label_new(t("Conexões"));
  gtk_widget_set_name(titulo, "conexoes-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  if (embutida) {
    // Inside the settings pane: a heading of its own, no bar.
    gtk_widget_set_margin_start(cabeca, 24);
    gtk_widget_set_margin_top(cabeca, 22);
    gtk_widget_set_margin_end(cabeca, 24);
    gtk_widget_set_margin_bottom(cabeca, 10);
    gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
  } else {
    gtk_widget_set_name(cabeca, "conexoes-barra");
    gtk_container_set_border_width(GTK_CONTAINER(cabeca), 8);
    GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "conexoes-voltar", t("Voltar"));
    gtk::aoClicar(voltar, [voltar] {
      if (TelasNoLayout::instance().atual()) {
        TelasNoLayout::fechar();
        return;
      }
      if (Navegador* n = navegadorDe(voltar)) n->desempilhar();
    });
    gtk_box_pack_start(GTK_BOX(cabeca), voltar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(pagina), cabeca, FALSE, FALSE, 0);
  if (!embutida) gtk_box_pack_start(GTK_BOX(pagina), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pagina), montarListaDeConexoes(estado), TRUE, TRUE, 0);
  gtk_widget_show_all(pagina);
  return pagina;
}

void instalarPaginaDeConexoes() {
  PaginasDosAjustes::registrar("ssh", [](AppState& estado, bool embutida) { return ConexoesPage(estado, embutida); });
}

} // namespace zerezi
