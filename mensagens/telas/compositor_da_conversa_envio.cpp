#include "mensagens/telas/compositor_da_conversa_privado.hpp"

namespace zerezi::compositor_da_conversa_detalhe {

// ---- recording ----

void pararTimerGravacao(Estado &e) {
  if (e.timerGravacao)
    g_source_remove(std::exchange(e.timerGravacao, 0));
}

// Nothing of a recording outlives it: the partial file goes with the recorder.
void abandonarGravacao(Estado &e) {
  pararTimerGravacao(e);
  e.inicioGravacao.reset();
  const auto arquivo = std::exchange(e.arquivoGravacao, std::nullopt);
  if (auto g = std::exchange(e.gravador, nullptr))
    g->descartar();
  if (arquivo)
    apagarGravacao(*arquivo);
}

void relatarGravando(Estado &e) {
  if (!e.ctx->conta())
    return;
  try {
    e.ctx->controle->digitando(true, "gravando");
  } catch (...) {
  }
}

base::Tarefa<bool> enviarArquivo(P e, std::string bytes, std::string nome,
                                 std::string mime, bool voz);

base::Tarefa<void> iniciarGravacao(P e) {
  if (!leituraAtual(*e) || e->iniciandoGravacao)
    co_return;
  e->iniciandoGravacao = true;
  struct Fim {
    Estado *e;
    ~Fim() { e->iniciandoGravacao = false; }
  } fim{e.get()};
  if (!e->gravador)
    e->gravador = std::make_shared<GravadorDeVoz>();
  auto gravador = e->gravador;
  std::string caminho;
  try {
    caminho = novoArquivoDeGravacao();
    e->arquivoGravacao = caminho;
    auto pedido = gravador->iniciar(caminho);
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
    if (!caminho.empty())
      apagarGravacao(caminho);
    if (e->arquivoGravacao == caminho)
      e->arquivoGravacao.reset();
    if (atual(*e) && e->gravador == gravador)
      avisar(*e, t("Não consegui gravar o áudio neste aparelho."));
    co_return;
  }
  if (!leituraAtual(*e) || e->gravador != gravador) {
    gravador->descartar();
    apagarGravacao(caminho);
    co_return;
  }
  e->inicioGravacao = g_get_monotonic_time();
  atualizar(*e);
  relatarGravando(*e);
  auto *fraco = new std::weak_ptr<Estado>(e);
  e->timerGravacao = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 1000,
      +[](gpointer d) -> gboolean {
        auto p = static_cast<std::weak_ptr<Estado> *>(d)->lock();
        if (!p)
          return G_SOURCE_REMOVE;
        if (leituraAtual(*p)) {
          atualizar(*p);
          relatarGravando(*p);
        }
        return G_SOURCE_CONTINUE;
      },
      fraco,
      [](gpointer d) { delete static_cast<std::weak_ptr<Estado> *>(d); });
}

base::Tarefa<std::optional<std::string>> lerArquivo(std::string caminho) {
  auto ler = [caminho]() -> std::optional<std::string> {
    std::ifstream f(caminho, std::ios::binary);
    if (!f)
      return std::nullopt;
    std::string r((std::istreambuf_iterator<char>(f)),
                  std::istreambuf_iterator<char>());
    if (f.bad())
      return std::nullopt;
    return r;
  };
  co_return co_await base::emTrabalhador(ler);
}

base::Tarefa<void> pararGravacao(P e, bool enviar) {
  if (!leituraAtual(*e))
    co_return;
  pararTimerGravacao(*e);
  if (e->ctx->conta()) {
    try {
      e->ctx->controle->digitando(false);
    } catch (...) {
    }
  }
  auto gravador = e->gravador;
  const std::optional<std::string> esperado = e->arquivoGravacao;
  std::string caminho;
  try {
    if (gravador) {
      auto pedido = gravador->parar();
      caminho = co_await std::move(pedido);
    }
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
  }
  if (caminho.empty() && esperado)
    caminho = *esperado;
  // Whatever happens below, the file goes.
  struct Apagar {
    std::string c;
    ~Apagar() { apagarGravacao(c); }
  } apagar{caminho};
  if (!leituraAtual(*e) || e->gravador != gravador)
    co_return;
  e->inicioGravacao.reset();
  e->arquivoGravacao.reset();
  atualizar(*e);
  if (!esperado || caminho != *esperado || !enviar)
    co_return;
  auto leitura = lerArquivo(caminho);
  std::optional<std::string> bytes = co_await std::move(leitura);
  if (!bytes || !atual(*e) || e->gravador != gravador)
    co_return;
  if (bytes->size() <= minimoDaGravacao)
    co_return;
  auto envio =
      enviarArquivo(e, std::move(*bytes), "audio.m4a", "audio/mp4", true);
  co_await std::move(envio);
}

void alternarGravacao(const P &e) {
  if (gravandoAgora(*e))
    base::disparar(pararGravacao(e, true), "enviar o áudio de Mensagens");
  else
    base::disparar(iniciarGravacao(e), "gravar áudio em Mensagens");
}

// ---- sends ----

bool guardadoNoSite(std::exception_ptr ep) {
  try {
    std::rethrow_exception(ep);
  } catch (const IntencaoSiteJaGuardada &) {
    return true;
  } catch (...) {
    return false;
  }
}

void fimDoEnvio(Estado &e) {
  if (!atual(e))
    return;
  e.enviando = false;
  atualizar(e);
}

base::Tarefa<bool> enviarArquivo(P e, std::string bytes, std::string nome,
                                 std::string mime, bool voz) {
  if (!e->ctx->sessaoAtual() || !e->ctx->conta())
    co_return false;
  const std::string legenda =
      *e->viva ? base::aparar(textoDoCampo(*e)) : std::string();
  e->enviando = true;
  if (*e->viva)
    atualizar(*e);
  ControleConversaMensagens *controle = e->ctx->controle;
  try {
    auto pedido = controle->enviarAnexo(std::move(bytes), legenda,
                                        std::move(mime), std::move(nome), voz);
    const EnvioDaConversa r = co_await std::move(pedido);
    if (!atual(*e))
      co_return true;
    if (r.falhaPersistenciaLocal)
      avisar(*e, t("Não foi possível salvar"));
    limparTexto(*e);
    fimDoEnvio(*e);
    co_return true;
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
    const auto ep = std::current_exception();
    if (!atual(*e))
      co_return false;
    const bool feito = enviadoOuIncerto(ep);
    if (feito)
      limparTexto(*e);
    avisar(*e, textoDoErroDeMensagens(ep));
    fimDoEnvio(*e);
    co_return feito;
  }
}

base::Tarefa<void> enviarPendentes(P e) {
  while (!e->pendentes.empty() && atual(*e)) {
    Pendente p = e->pendentes.front();
    auto pedido = enviarArquivo(e, p.bytes, p.nome, p.mime, false);
    const bool ok = co_await std::move(pedido);
    if (!ok || !atual(*e))
      co_return;
    if (!e->pendentes.empty())
      e->pendentes.erase(e->pendentes.begin());
    ++e->versaoAnexos;
    atualizar(*e);
  }
}

base::Tarefa<void> enviarNota(P e, std::string texto) {
  if (!atual(*e))
    co_return;
  e->enviando = true;
  atualizar(*e);
  std::vector<std::string> mencoes;
  if (!e->ctx->siteChatwoot())
    mencoes = mencoesDaNota(e->mencoes, texto);
  ControleConversaMensagens *controle = e->ctx->controle;
  try {
    auto pedido = controle->enviarNota(texto, std::move(mencoes));
    const EnvioDaConversa r = co_await std::move(pedido);
    if (!atual(*e))
      co_return;
    if (r.falhaPersistenciaLocal)
      avisar(*e, t("Não foi possível salvar"));
    limparTexto(*e);
    salvarRascunho(e);
    e->ctx->modoNota = false;
    e->mencoes.clear();
    e->enviando = false;
    atualizar(*e);
    if (e->ctx->refazer)
      e->ctx->refazer();
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
    const auto ep = std::current_exception();
    if (!atual(*e))
      co_return;
    if (enviadoOuIncerto(ep)) {
      limparTexto(*e);
      e->ctx->modoNota = false;
      e->mencoes.clear();
    }
    avisar(*e, textoDoErroDeMensagens(ep));
    e->enviando = false;
    atualizar(*e);
    if (e->ctx->refazer)
      e->ctx->refazer();
  }
}

base::Tarefa<bool> confirmarComQuemResponde(P e, std::string nome) {
  auto construtor = [nome](std::function<void(bool)> escolher,
                           std::function<void()> fechar) -> GtkWidget * {
    GtkWidget *caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_name(caixa, "mensagens-alguem-respondendo");
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 18);
    GtkWidget *titulo = gtk_label_new(t("Alguém já está respondendo"));
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    estilizar(titulo, "label { font-weight: 700; font-size: 15px; }");
    std::string texto =
        t("{nome} está respondendo esta conversa agora. Enviar mesmo assim?");
    if (auto p = texto.find("{nome}"); p != std::string::npos)
      texto.replace(p, 6, nome);
    GtkWidget *corpo = gtk_label_new(texto.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
    gtk_label_set_xalign(GTK_LABEL(corpo), 0);
    GtkWidget *botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(botoes, GTK_ALIGN_END);
    GtkWidget *cancelar = gtk_button_new_with_label(t("Cancelar"));
    nomear(cancelar, "mensagens-alguem-cancelar", t("Cancelar"));
    GtkWidget *enviar = gtk_button_new_with_label(t("Enviar"));
    nomear(enviar, "mensagens-alguem-enviar", t("Enviar"));
    gtk_style_context_add_class(gtk_widget_get_style_context(enviar),
                                "suggested-action");
    gtk::aoClicar(cancelar, [fechar] { fechar(); });
    gtk::aoClicar(enviar, [escolher] { escolher(true); });
    gtk_box_pack_start(GTK_BOX(botoes), cancelar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(botoes), enviar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), corpo, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);
    return caixa;
  };
  largura::OpcoesDoPainel o;
  o.largura = 420;
  o.altura = 200;
  o.nome = "mensagens-painel-alguem-respondendo";
  auto pergunta = largura::escolherNoPainel<bool>(construtor, o);
  const std::optional<bool> r = co_await std::move(pergunta);
  co_return r.value_or(false) && atual(*e);
}

base::Tarefa<void> enviarTexto(P e, std::string texto, ContaMensageiro conta) {
  const EstadoOperacionalConversa op = e->ctx->controle->operacional();
  if (op.quemResponde) {
    const auto &j = op.quemResponde->json();
    std::string nome;
    if (j.is_object() && j.contains("nome") && j["nome"].is_string())
      nome = j["nome"].get<std::string>();
    e->confirmando = true;
    bool seguir = false;
    try {
      auto pergunta = confirmarComQuemResponde(e, nome);
      seguir = co_await std::move(pergunta);
    } catch (...) {
      e->confirmando = false;
      throw;
    }
    e->confirmando = false;
    if (!seguir)
      co_return;
  }
  const auto agora = e->ctx->conta();
  if (!atual(*e) || !agora || agora->id() != conta.id() ||
      agora->canal() != conta.canal())
    co_return;
  if (e->enviando)
    co_return;
  const std::optional<MensagemMsg> citado = e->ctx->respondendo;
  e->enviando = true;
  e->sugestoes.clear();
  ++e->versaoSugestoes;
  limparTexto(*e);
  atualizar(*e);
  ControleConversaMensagens *controle = e->ctx->controle;
  bool feito = false;
  try {
    auto pedido = controle->enviarTexto(
        texto, citado ? citado->id : std::string(), e->sugestaoUsada);
    const EnvioDaConversa r = co_await std::move(pedido);
    if (!e->ctx->sessaoAtual())
      throw ErroDeEstadoConversa("conversa alterada");
    e->sugestaoUsada.clear();
    feito = true;
    if (r.falhaPersistenciaLocal)
      avisar(*e, t("Não foi possível salvar"));
    if (*e->viva) {
      e->ctx->respondendo.reset();
      if (e->ctx->refazer)
        e->ctx->refazer();
    }
    controle->digitando(false);
    auto s = salvarRascunho(e);
    co_await s->feito.esperar();
    if (s->erro)
      std::rethrow_exception(s->erro);
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
    const auto ep = std::current_exception();
    if (atual(*e)) {
      const bool incerto = enviadoOuIncerto(ep);
      if (!feito && !incerto && !guardadoNoSite(ep)) {
        // Nothing is lost: what was written meanwhile stays after the text that
        // came back.
        const std::string depois = textoDoCampo(*e);
        porTexto(*e, depois.empty() ? texto : texto + "\n" + depois);
      }
      if (incerto) {
        e->sugestaoUsada.clear();
        e->ctx->respondendo.reset();
        if (e->ctx->refazer)
          e->ctx->refazer();
      }
      avisar(*e, textoDoErroDeMensagens(ep));
    }
  }
  fimDoEnvio(*e);
}

void enviar(const P &e) {
  if (!atual(*e) || e->enviando || e->confirmando)
    return;
  if (!e->pendentes.empty() && !e->ctx->modoNota) {
    base::disparar(enviarPendentes(e), "enviar os anexos de Mensagens");
    return;
  }
  const std::string texto = base::aparar(textoDoCampo(*e));
  const auto conta = e->ctx->conta();
  if (texto.empty() || !conta)
    return;
  if (e->ctx->modoNota)
    base::disparar(enviarNota(e, texto), "enviar a nota de Mensagens");
  else
    base::disparar(enviarTexto(e, texto, *conta),
                   "enviar a resposta de Mensagens");
}

// ---- files ----

base::Tarefa<void> prepararArquivos(P e,
                                    std::vector<ArquivoDeEntrada> arquivos) {
  if (!atual(*e) || e->enviando)
    co_return;
  const RegrasDoCompositor r = regrasDoCompositor(
      e->ctx->conta(), *e->ctx->mensageiro(), e->ctx->conversa,
      e->ctx->modoNota, e->ctx->siteChatwoot(), agoraS());
  if (!r.anexar || e->ctx->modoNota) {
    avisar(*e, t("Este canal não permite anexos."));
    co_return;
  }
  for (auto &a : arquivos) {
    if (!atual(*e))
      co_return;
    std::uint64_t tamanho = 0;
    if (a.bytes)
      tamanho = a.bytes->size();
    else if (a.tamanho)
      tamanho = static_cast<std::uint64_t>(*a.tamanho);
    else if (struct stat st{};
             !a.caminho.empty() && stat(a.caminho.c_str(), &st) == 0)
      tamanho = static_cast<std::uint64_t>(st.st_size);
    if (!anexoDentroDoLimite(tamanho)) {
      avisar(*e, t("O anexo passa de 16 MB, o limite da Meta."));
      continue;
    }
    std::string bytes;
    if (a.bytes) {
      bytes.assign(a.bytes->begin(), a.bytes->end());
    } else {
      auto leitura = lerArquivo(a.caminho);
      auto lido = co_await std::move(leitura);
      if (!atual(*e))
        co_return;
      if (!lido) {
        avisar(*e, t("Não foi possível salvar"));
        continue;
      }
      // The file may have grown since it was measured.
      if (!anexoDentroDoLimite(lido->size())) {
        avisar(*e, t("O anexo passa de 16 MB, o limite da Meta."));
        continue;
      }
      bytes = std::move(*lido);
    }
    std::string nome;
    if (!a.caminho.empty())
      nome = a.caminho.substr(a.caminho.rfind('/') == std::string::npos
                                  ? 0
                                  : a.caminho.rfind('/') + 1);
    else
      nome = "clipboard.png";
    const std::string mime =
        a.caminho.empty() ? std::string("image/png") : mimeDoNome(nome);
    e->pendentes.push_back({std::move(bytes), mime, std::move(nome)});
    ++e->versaoAnexos;
    atualizar(*e);
  }
  if (*e->viva)
    gtk_widget_grab_focus(e->campo);
}

base::Tarefa<void> prepararDoFraco(std::weak_ptr<Estado> fraco,
                                   std::vector<ArquivoDeEntrada> arquivos) {
  auto p = fraco.lock();
  if (!p)
    co_return;
  auto pedido = prepararArquivos(p, std::move(arquivos));
  co_await std::move(pedido);
}

base::Tarefa<void> anexar(P e) {
  if (!atual(*e))
    co_return;
  std::vector<std::string> caminhos;
  try {
    auto escolha = SelecaoDeArquivos::instance().escolher(
        PedidoDeSelecao{.titulo = t("Anexar"),
                        .varios = true,
                        .grupos = {GrupoDeTipos{t("Anexos"), {}}}});
    caminhos = co_await std::move(escolha);
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
    if (atual(*e))
      avisar(*e, textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  if (caminhos.empty() || !atual(*e))
    co_return;
  std::vector<ArquivoDeEntrada> arquivos;
  for (auto &c : caminhos) {
    ArquivoDeEntrada a;
    a.nome = c.substr(c.rfind('/') + 1);
    a.caminho = std::move(c);
    arquivos.push_back(std::move(a));
  }
  auto pedido = prepararArquivos(e, std::move(arquivos));
  co_await std::move(pedido);
}

// ---- AI draft and suggestions ----

std::string campoDe(const nlohmann::json &j, const char *chave) {
  if (!j.is_object() || !j.contains(chave) || !j[chave].is_string())
    return {};
  return j[chave].get<std::string>();
}

base::Tarefa<void> descartarRascunhoDaIa(P e) {
  if (!e->ctx->sessaoAtual())
    co_return;
  try {
    auto pedido = e->ctx->controle->descartarSugestao();
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
    // The card stays; the person may try again.
  }
}

void usarRascunhoDaIa(const P &e) {
  if (!atual(*e) || !e->ctx->conversa || !e->ctx->conversa->sugestaoIa)
    return;
  const auto &j = *e->ctx->conversa->sugestaoIa;
  porTexto(*e, campoDe(j, "texto"));
  e->sugestaoUsada = campoDe(j, "agente");
  digitou(e);
  gtk_widget_grab_focus(e->campo);
  base::disparar(descartarRascunhoDaIa(e), "descartar o rascunho da IA");
}

base::Tarefa<void> sugerir(P e) {
  if (!atual(*e) || e->sugerindo)
    co_return;
  e->sugerindo = true;
  atualizar(*e);
  try {
    auto pedido = e->ctx->controle->sugerir();
    auto lista = co_await std::move(pedido);
    if (atual(*e)) {
      e->sugestoes = std::move(lista);
      ++e->versaoSugestoes;
    }
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
    if (*e->viva)
      avisar(*e, textoDoErroDeMensagens(std::current_exception()));
  }
  if (!*e->viva)
    co_return;
  e->sugerindo = false;
  atualizar(*e);
}

void usarSugestao(const P &e, const std::string &texto) {
  if (!atual(*e))
    return;
  porTexto(*e, texto);
  digitou(e);
  gtk_widget_grab_focus(e->campo);
}

// ---- note mentions ----

base::Tarefa<void> mencionar(P e) {
  if (!atual(*e) || e->procurandoPessoas)
    co_return;
  e->procurandoPessoas = true;
  std::vector<PessoaAtendimentoConversa> pessoas;
  try {
    PortaAtendimentoConversa &porta = e->ctx->controle->atendimento();
    pessoas = porta.pessoas();
    if (pessoas.empty()) {
      auto pedido = porta.carregar();
      co_await std::move(pedido);
      if (atual(*e))
        pessoas = e->ctx->controle->atendimento().pessoas();
    }
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (...) {
    e->procurandoPessoas = false;
    if (atual(*e))
      avisar(*e, textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  e->procurandoPessoas = false;
  if (!atual(*e) || !e->ctx->modoNota)
    co_return;
  if (pessoas.empty()) {
    avisar(*e, t("Ninguém da equipe para mencionar."));
    co_return;
  }
  auto construtor =
      [pessoas](std::function<void(PessoaAtendimentoConversa)> escolher,
                std::function<void()>) -> GtkWidget * {
    GtkWidget *caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(caixa, "mensagens-mencionar-lista");
    for (const auto &p : pessoas) {
      GtkWidget *b = gtk_button_new_with_label(p.nome.c_str());
      nomear(b, ("mensagens-mencionar-" + p.id).c_str(), p.nome);
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      gtk::aoClicar(b, [escolher, p] { escolher(p); });
      gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
    }
    return caixa;
  };
  largura::OpcoesDoDropdown o;
  o.largura = 300;
  o.alturaMax = 420;
  auto escolha = largura::escolherNoDropdown<PessoaAtendimentoConversa>(
      e->mencionar, construtor, o);
  const auto p = co_await std::move(escolha);
  if (!p || !atual(*e) || !e->ctx->modoNota)
    co_return;
  const std::string mencao = "@" + p->nome;
  bool ja = false;
  for (auto &[id, texto] : e->mencoes)
    if (id == p->id) {
      texto = mencao;
      ja = true;
    }
  if (!ja)
    e->mencoes.emplace_back(p->id, mencao);
  porTexto(*e, textoDoCampo(*e) + mencao + " ");
  digitou(e);
  gtk_widget_grab_focus(e->campo);
}

// ---- emoji ----

void inserirNoCursor(Estado &e, const std::string &s) {
  GtkTextBuffer *b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e.campo));
  g_signal_handler_block(b, e.aoMudar);
  gtk_text_buffer_delete_selection(b, TRUE, TRUE);
  gtk_text_buffer_insert_at_cursor(b, s.c_str(), -1);
  g_signal_handler_unblock(b, e.aoMudar);
  gtk_widget_set_visible(e.dica, false);
}

base::Tarefa<void> escolherEmoji(P e) {
  if (!atual(*e) || !gtk_widget_get_mapped(e->emoji))
    co_return;
  auto construtor = [](std::function<void(std::string)> escolher,
                       std::function<void()>) -> GtkWidget * {
    GtkWidget *grade = gtk_flow_box_new();
    gtk_widget_set_name(grade, "mensagens-emojis");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(grade), 6);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(grade), 6);
    gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(grade), 6);
    int i = 0;
    for (const char *emoji : kEmojis) {
      GtkWidget *b = gtk_button_new_with_label(emoji);
      const std::string nome = "mensagens-emoji-" + std::to_string(i++);
      nomear(b, nome.c_str(), emoji);
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      estilizar(b, "button label { font-size: 26px; }");
      const std::string valor = emoji;
      gtk::aoClicar(b, [escolher, valor] { escolher(valor); });
      gtk_container_add(GTK_CONTAINER(grade), b);
    }
    return grade;
  };
  auto escolha = largura::escolherNoDropdown<std::string>(e->emoji, construtor,
                                                          {380, 520});
  const auto emoji = co_await std::move(escolha);
  if (!emoji || !atual(*e))
    co_return;
  inserirNoCursor(*e, *emoji);
  digitou(e);
  gtk_widget_grab_focus(e->campo);
}

} // namespace zerezi::compositor_da_conversa_detalhe
