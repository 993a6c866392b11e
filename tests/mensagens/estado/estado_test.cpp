// The inbox state end to end: accounts and registration, the device queue
// with sealed envelopes, the account switch, notices, read marks and typing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "mensagens/estado/avisos_de_mensagens.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/mensagens/estado/apoio_estado.hpp"

using nlohmann::json;
using teste_estado::EstadoTeste;
using teste_estado::kAparelho;
using teste_estado::kConta;

namespace {

std::map<std::string, std::string> consulta(const fakes::PedidoAoServico& p) {
  return fakes::camposDaConsulta(p.consulta);
}

} // namespace

using ContasEAparelho = EstadoTeste;

TEST_F(ContasEAparelho, AStartRegistersThisDevicesKeyWhenAskedAndPollsTheQueueForIt) {
  respostaDasContas["bridge_chatwoot_registro_necessario"] = true;
  int ouvidos = 0;
  auto ouvir = estado->ganchos().ouvirConta;
  auto ganchos = estado->ganchos();
  ganchos.ouvirConta = [&ouvidos, ouvir](std::function<void()> f) {
    ++ouvidos;
    ouvir(std::move(f));
  };
  estado->instalar(ganchos);
  entrar();
  estado->ligar(); // a second start changes nothing
  EXPECT_EQ(ouvidos, 1);
  const auto listas = pedidosDe("GET", "/zu/mensagens/");
  ASSERT_EQ(listas.size(), 2u); // asked once, registered, asked again
  EXPECT_EQ(consulta(listas[0])["aparelho"], kAparelho);
  EXPECT_EQ(consulta(listas[0])["bridge_chatwoot_v1"], "1");
  ASSERT_EQ(estado->contas().size(), 1u);
  EXPECT_EQ(estado->contas()[0].id(), kConta);
  EXPECT_TRUE(estado->carregado());

  // One registration for the answer, one as the receiver starts.
  const auto registros = pedidosDe("POST", "/zu/mensagens/aparelho");
  ASSERT_EQ(registros.size(), 2u);
  const json corpo = json::parse(registros[0].corpo);
  EXPECT_EQ(corpo["aparelho"], kAparelho);
  EXPECT_EQ(corpo["plataforma"], "linux");
  EXPECT_EQ(corpo["bridge_chatwoot_v1"], true);
  const std::string texto = corpo["chave_publica"];
  EXPECT_EQ(texto.size(), 43u);
  EXPECT_EQ(texto.find('='), std::string::npos);
  EXPECT_EQ(json::parse(registros[1].corpo)["chave_publica"], texto);

  // The key is the seed kept in its side file, 0600, under the account's stable name.
  const std::string lateral = pasta.caminho() + "/chaves/" +
                              zerezi::avisos_de_mensagens::nomeDaChaveDoAparelho("dono-1") + ".par";
  struct stat st {};
  ASSERT_EQ(stat(lateral.c_str(), &st), 0) << lateral;
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  gchar* conteudo = nullptr;
  ASSERT_TRUE(g_file_get_contents(lateral.c_str(), &conteudo, nullptr, nullptr));
  std::string semente;
  ASSERT_TRUE(zerezi::CriptoMensagens::deTexto(g_strstrip(conteudo), semente));
  g_free(conteudo);
  EXPECT_EQ(base::rodar(zerezi::CriptoMensagens::publicaDe(semente)), publica());

  const auto polls = pedidosDe("GET", "/zu/mensagens/fila");
  ASSERT_EQ(polls.size(), 1u);
  auto q = consulta(polls[0]);
  EXPECT_EQ(q["aparelho"], kAparelho);
  EXPECT_EQ(q["versao"], "-1");
  EXPECT_EQ(q["espera"], "25");
  EXPECT_EQ(q["bridge_chatwoot_v1"], "1");
}

TEST_F(ContasEAparelho, AnAnswerWithoutAListKeepsTheStoredConversationsAndAnExplicitListDeletesTheMissingOnes) {
  entrar();
  auto b = banco();
  ASSERT_TRUE(b);
  base::rodar(estado->aplicar(msgDoCliente("5511", "m1", relogio.agora)));
  base::rodar(b->gravarMensagem(zerezi::MensagemMsg::deEvento(msgDoCliente("9", "m2", relogio.agora, "oi",
                                                                            "telegram:7")),
                                "dono-1"));
  ASSERT_EQ(base::rodar(b->contasGuardadas()), (zerezi::ContasMsg{kConta, "telegram:7"}));

  for (const char* corpo : {"{}", R"({"contas": null})", R"({"contas": "nenhuma"})"}) {
    SCOPED_TRACE(corpo);
    respostaDasContas = json::parse(corpo);
    base::rodar(estado->carregar());
    EXPECT_EQ(base::rodar(b->contasGuardadas()), (zerezi::ContasMsg{kConta, "telegram:7"}));
    EXPECT_EQ(estado->contas().size(), 1u);
  }

  respostaDasContas = json{{"contas", json::array({{{"id", kConta}, {"canal", "whatsapp"}}, "não é conta"})}};
  base::rodar(estado->carregar());
  EXPECT_EQ(base::rodar(b->contasGuardadas()), (zerezi::ContasMsg{kConta}));
  EXPECT_EQ(estado->naoLidas(), 1);

  respostaDasContas = json{{"contas", json::array()}};
  base::rodar(estado->carregar());
  EXPECT_TRUE(base::rodar(b->contasGuardadas()).empty());
  EXPECT_FALSE(estado->visivel());
  EXPECT_EQ(estado->naoLidas(), 0);
}

TEST_F(ContasEAparelho, AFailedListChangesNothingAndSwitchingAccountsDropsTheFirstAccountsAnswer) {
  entrar();
  const auto revisao = estado->revisao();
  servico.responder("GET", "/zu/mensagens/", fakes::RespostaDoServico{500, R"({"error":{"message":"fora"}})"});
  EXPECT_NO_THROW(base::rodar(estado->carregar()));
  EXPECT_EQ(estado->contas().size(), 1u);
  EXPECT_EQ(estado->revisao(), revisao);

  // dono-1's next list is slow; dono-2 signs in meanwhile, has no accounts
  // and is answered first.
  int listas = 0;
  servico.responder("GET", "/zu/mensagens/", [this, &listas](const fakes::PedidoAoServico&) {
    const auto atraso = std::chrono::milliseconds(++listas == 1 ? 400 : 0);
    return fakes::RespostaDoServico{200, respostaDasContas.dump(), {}, atraso};
  });
  bool fim = false;
  auto lenta = [](zerezi::MensagensEstado* e, bool* fim) -> base::Tarefa<void> {
    co_await e->carregar();
    *fim = true;
  };
  base::disparar(lenta(estado.get(), &fim), "lista lenta");
  teste::girar(std::chrono::milliseconds(50));
  contaAtual = "dono-2";
  respostaDasContas = json{{"contas", json::array()}};
  aoMudarConta();
  EXPECT_TRUE(estado->contas().empty());
  ASSERT_TRUE(teste::esperarAte([&] { return fim && estado->carregado(); }));
  EXPECT_EQ(listas, 2);
  EXPECT_TRUE(estado->contas().empty());
}

TEST_F(ContasEAparelho, AReloadAfterAnUnannouncedSwitchStartsOverForTheNewAccount) {
  entrar();
  auto b = banco();
  base::rodar(estado->aplicar(msgDoCliente("5511", "m1", relogio.agora)));
  respostaDasContas = json{{"contas", json::array({{{"id", "site:9"}, {"canal", "site"}}})}};
  contaAtual = "dono-2"; // nobody tells the state
  base::rodar(estado->carregar());
  ASSERT_TRUE(teste::esperarAte([this] { return estado->conta("site:9") != nullptr; }));
  EXPECT_EQ(estado->contas().size(), 1u);
  EXPECT_EQ(base::rodar(estado->banco())->dono(), "dono-2");
  EXPECT_TRUE(base::rodar(banco()->contasGuardadas()).empty());
}

TEST_F(ContasEAparelho, AfterSigningOutAndInAgainTheSameDeviceKeyIsFoundAndEachAccountHasItsOwn) {
  entrar();
  const std::string primeira = servico.chavePublicaNaFila(kAparelho);
  ASSERT_FALSE(primeira.empty());
  for (const char* conta : {"", "dono-1"}) {
    contaAtual = conta;
    aoMudarConta();
  }
  servico.soltarEsperasNaFila(); // the old account's poll ends
  const auto antes = pedidosDe("POST", "/zu/mensagens/aparelho").size();
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("POST", "/zu/mensagens/aparelho").size() > antes; }));
  EXPECT_EQ(servico.chavePublicaNaFila(kAparelho), primeira);

  contaAtual = "dono-2";
  aoMudarConta();
  ASSERT_TRUE(teste::esperarAte([&] { return servico.chavePublicaNaFila(kAparelho) != primeira; }));
}

using FilaDeMensagens = EstadoTeste;

TEST_F(FilaDeMensagens, SealedEventsAreAppliedAndAcknowledgedAndEnvelopesThatNeverOpenAreGivenUp) {
  entrar();
  std::string zeros(32, '\0');
  zeros += std::string(40, 'x');
  std::string alterado;
  ASSERT_TRUE(zerezi::CriptoMensagens::deTexto(selar(msgDoCliente("c", "m", relogio.agora)), alterado));
  alterado.back() ^= 1;
  const json entradas = json::array({
      json{{"id", 10}, {"envelope", selar(msgDoCliente("5511", "m1", relogio.agora))}},
      json{{"id", 11}, {"envelope", selar(msgDoCliente("outro", "m2", relogio.agora), "aparelho-2")}},
      json{{"id", 12}, {"envelope", zerezi::CriptoMensagens::emTexto(zeros)}},
      json{{"id", 13}, {"envelope", zerezi::CriptoMensagens::emTexto(alterado)}},
      json{{"id", 14}, {"envelope", zerezi::CriptoMensagens::selarEnvelope(kAparelho, publica(), "[1, 2]")}},
      json{{"id", "x"}, {"envelope", selar(msgDoCliente("semid", "m3", relogio.agora))}},
      json{{"id", 15}, {"envelope", selar(msgDoCliente("5511", "m4", relogio.agora + 1, "tudo bem?"))}},
  });
  for (const auto& e : entradas) empurrar(e);
  // The batch is done once the loop waits before its next poll.
  ASSERT_TRUE(teste::esperarAte([this] { return relogio.espera(250); }));
  EXPECT_EQ(servico.confirmadosNaFila(), (std::vector<std::int64_t>{10, 11, 12, 13, 14, 15}));

  auto b = banco();
  const auto c = base::rodar(b->conversa(kConta, "5511"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->naoLidas, 2);
  EXPECT_EQ(base::rodar(b->mensagens(kConta, "5511", 10)).size(), 2u);
  for (const char* outra : {"outro", "c", "semid"}) EXPECT_FALSE(base::rodar(b->conversa(kConta, outra))) << outra;
  EXPECT_EQ(estado->naoLidas(), 2);
  EXPECT_EQ(estado->versaoDaFila(), 7);

  // The next poll sends the new version.
  relogio.avancar(0.25);
  ASSERT_TRUE(teste::esperarAte([this] { return pedidosDe("GET", "/zu/mensagens/fila").size() == 2; }));
  EXPECT_EQ(consulta(pedidosDe("GET", "/zu/mensagens/fila").back())["versao"], "7");
  // The entry without a numeric id came back and was skipped again.
  ASSERT_TRUE(teste::esperarAte([this] { return relogio.espera(250); })) << testing::PrintToString(relogio.pendentes()) << " held " << servico.esperasNaFila() << " polls " << pedidosDe("GET", "/zu/mensagens/fila").size();
  EXPECT_EQ(servico.confirmadosNaFila().size(), 6u);
}

TEST_F(FilaDeMensagens, WithoutAStoreNothingIsAcknowledgedAndTheEventComesBackOnceTheStoreOpens) {
  // The data folder is a file: the store cannot be made.
  const std::string bloqueio = pasta.caminho() + "/bloqueio";
  g_file_set_contents(bloqueio.c_str(), "x", 1, nullptr);
  g_setenv("XDG_DATA_HOME", bloqueio.c_str(), TRUE);
  entrar();
  empurrar(json{{"envelope", selar(msgDoCliente("5511", "m1", relogio.agora))}});
  ASSERT_TRUE(teste::esperarAte([this] { return relogio.espera(2000); }));
  EXPECT_TRUE(servico.confirmadosNaFila().empty());

  g_setenv("XDG_DATA_HOME", pasta.caminho().c_str(), TRUE);
  relogio.avancar(2);
  ASSERT_TRUE(teste::esperarAte([this] { return !servico.confirmadosNaFila().empty(); }));
  EXPECT_EQ(servico.confirmadosNaFila(), (std::vector<std::int64_t>{1}));
  EXPECT_TRUE(base::rodar(banco()->conversa(kConta, "5511")));
}

TEST_F(FilaDeMensagens, ARefusedDeviceRegistersAgainAndFailuresBackOff) {
  entrar();
  servico.esquecerAparelhoNaFila(kAparelho);
  servico.falharNaFila(503, "fora", 6);
  servico.soltarEsperasNaFila(); // the held poll answers; the next ones fail
  ASSERT_TRUE(teste::esperarAte([this] { return relogio.espera(250); }));
  relogio.avancar(0.25);
  auto proximaPausa = [this]() -> long {
    long achada = 0;
    teste::esperarAte([&] {
      for (long ms : relogio.pendentes())
        if (ms == 2000 || ms == 15000) achada = ms;
      return achada != 0;
    });
    return achada;
  };
  std::vector<long> pausas;
  for (int i = 0; i < 6; ++i) {
    pausas.push_back(proximaPausa());
    relogio.avancar(static_cast<double>(pausas.back()) / 1000.0);
  }
  EXPECT_EQ(pausas, (std::vector<long>{2000, 2000, 2000, 2000, 2000, 15000}));
  // The seventh poll finds the device unknown; it registers before the eighth.
  const auto antes = pedidosDe("POST", "/zu/mensagens/aparelho").size();
  ASSERT_EQ(proximaPausa(), 15000);
  EXPECT_EQ(pedidosDe("GET", "/zu/mensagens/fila").size(), 8u);
  relogio.avancar(15);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("POST", "/zu/mensagens/aparelho").size() == antes + 1; }));
  ASSERT_TRUE(teste::esperarAte([this] { return servico.esperasNaFila() == 1; }));
}

TEST_F(FilaDeMensagens, AnAccountSwitchWhileThePollIsOpenAppliesAndAcknowledgesNothing) {
  entrar();
  respostaDasContas = json{{"contas", json::array()}};
  contaAtual = "dono-2";
  aoMudarConta();
  empurrar(json{{"envelope", selar(msgDoCliente("5511", "m1", relogio.agora))}});
  ASSERT_TRUE(teste::esperarAte([this] { return !estado->recebendo(); }));
  // dono-2's load opens its own store, closing any other: let it finish first.
  ASSERT_TRUE(teste::esperarAte([this] { return estado->carregado(); }));
  teste::esvaziar();
  EXPECT_TRUE(servico.confirmadosNaFila().empty());
  EXPECT_TRUE(estado->contas().empty());
  // The switch closed the first account's store; nothing of the event is in it.
  auto primeiro = base::rodar(zerezi::BancoMensagens::de("dono-1"));
  EXPECT_FALSE(base::rodar(primeiro->conversa(kConta, "5511")));
}

TEST_F(FilaDeMensagens, PresenceComesWithEachBatchAndExpiresAtTheFirstCheckAfterItsTime) {
  entrar();
  int avisosAosOuvintes = 0;
  const auto ouvinte = estado->adicionarOuvinte([&] { ++avisosAosOuvintes; });
  servico.presencaNaFila(json{{kConta, {{"c1", {{"nome", "Ana"}}}, {"c2", {{"nome", "Bia"}, {"ate", relogio.agora + 2.5}}}}}}
                             .dump());
  servico.soltarEsperasNaFila();
  ASSERT_TRUE(teste::esperarAte([this] { return estado->quemResponde(kConta, "c1").has_value(); }));
  EXPECT_EQ(estado->quemResponde(kConta, "c1")->json().value("nome", ""), "Ana");
  const int depoisDoLote = avisosAosOuvintes;
  EXPECT_GE(depoisDoLote, 1);

  relogio.avancar(1);
  relogio.avancar(1);
  EXPECT_TRUE(estado->quemResponde(kConta, "c2"));
  relogio.avancar(1); // 3 s: Bia's time has passed
  EXPECT_FALSE(estado->quemResponde(kConta, "c2"));
  EXPECT_TRUE(estado->quemResponde(kConta, "c1"));
  EXPECT_EQ(avisosAosOuvintes, depoisDoLote + 1);
  for (int s = 0; s < 3; ++s) relogio.avancar(1); // 6 s: Ana's default time too
  EXPECT_FALSE(estado->quemResponde(kConta, "c1"));
  EXPECT_EQ(avisosAosOuvintes, depoisDoLote + 2);
  estado->removerOuvinte(ouvinte);
}

using AvisosDoEstado = EstadoTeste;

TEST_F(AvisosDoEstado, ANewCustomerMessageRaisesOneNoticeUnlessItCannotOrNeedNot) {
  entrar();
  base::rodar(estado->aplicar(msgDoCliente("5511", "m1", relogio.agora, "Bom dia!")));
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].titulo, "Ana Souza");
  EXPECT_EQ(avisos[0].texto, "Bom dia!");
  EXPECT_EQ(avisos[0].selo, "W");
  EXPECT_EQ(avisos[0].chave, "whatsapp:1/5511");
  EXPECT_EQ(avisos[0].link, "zerezi://mensagens/whatsapp:1/5511");
  EXPECT_EQ(avisos[0].id, zerezi::avisos_de_mensagens::idDaConversa("canal:whatsapp:1/5511"));
  EXPECT_EQ(estado->linkDoAviso(avisos[0].id), avisos[0].link);

  // The same message again, a message from the team, the window in front,
  // an old one, and a conversation open in a view: no notice.
  base::rodar(estado->aplicar(msgDoCliente("5511", "m1", relogio.agora, "Bom dia!")));
  json daEquipe = msgDoCliente("5511", "m2", relogio.agora, "Olá");
  daEquipe["minha"] = true;
  daEquipe["origem"] = "app";
  base::rodar(estado->aplicar(daEquipe));
  emFrente = true;
  base::rodar(estado->aplicar(msgDoCliente("5511", "m3", relogio.agora)));
  emFrente = false;
  base::rodar(estado->aplicar(msgDoCliente("5512", "m4", relogio.agora - 301)));
  int vista = 0;
  base::rodar(estado->abrir(kConta, "5513", zerezi::MensagensApi::capturarSessao(), &vista));
  base::rodar(estado->aplicar(msgDoCliente("5513", "m5", relogio.agora)));
  EXPECT_EQ(avisos.size(), 1u);
  // Held in a view, the message does not count as unread.
  EXPECT_EQ(base::rodar(banco()->conversa(kConta, "5513"))->naoLidas, 0);

  // Site chats notify through their own events.
  const json notificacao{{"t", "notificacao_site"}, {"conta", kConta}, {"conversa", "v1"}, {"ts", relogio.agora - 299},
                         {"evento_id", 77}, {"visitante", {{"nome", "Visitante"}}}, {"texto", "Olá do site"}};
  base::rodar(estado->aplicar(notificacao));
  base::rodar(estado->aplicar(notificacao));
  json moderada = notificacao;
  moderada["evento_id"] = 78;
  moderada["moderada"] = true;
  base::rodar(estado->aplicar(moderada));
  ASSERT_EQ(avisos.size(), 2u);
  EXPECT_EQ(avisos[1].titulo, "Visitante");

  // After a sign-out a click on an old notice opens nothing.
  contaAtual = "dono-2";
  EXPECT_FALSE(estado->linkDoAviso(avisos[0].id));
}

using VistasDoEstado = EstadoTeste;

TEST_F(VistasDoEstado, OpeningAnUnreadConversationReportsItReadAndClosingOnlyTouchesTheViewsOwnConversation) {
  entrar();
  base::rodar(estado->aplicar(msgDoCliente("5511", "m1", relogio.agora)));
  base::rodar(estado->aplicar(msgDoCliente("5511", "m2", relogio.agora + 1)));
  estado->avisarMudanca();
  EXPECT_EQ(estado->naoLidas(), 0); // not recounted until the batch's end or a view
  const auto revisao = estado->revisao();
  const auto sessao = zerezi::MensagensApi::capturarSessao();
  base::rodar(estado->abrir(kConta, "5511", sessao));
  EXPECT_GT(estado->revisao(), revisao);
  EXPECT_TRUE(estado->estaAberta(kConta, "5511"));
  EXPECT_EQ(base::rodar(banco()->conversa(kConta, "5511"))->naoLidas, 0);
  const std::string caminho = "/zu/mensagens/conta/whatsapp:1/conversa/5511/lida";
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("POST", caminho).size() == 1; }));
  const json corpo = json::parse(pedidosDe("POST", caminho)[0].corpo);
  EXPECT_EQ(corpo, (json{{"ultima", "m2"}, {"aparelho", kAparelho}}));

  // A conversation without unread messages: recorded, nothing reported.
  const auto depois = estado->revisao();
  base::rodar(estado->abrir(kConta, "5511", sessao));
  EXPECT_EQ(estado->revisao(), depois);

  estado->fechar(kConta, "outra");
  EXPECT_TRUE(estado->estaAberta(kConta, "5511"));
  estado->fechar(kConta, "5511");
  EXPECT_FALSE(estado->estaAberta(kConta, "5511"));

  base::rodar(estado->marcarLeituraLocal(kConta, "5511", false, sessao));
  EXPECT_EQ(estado->naoLidas(), 1);
  base::rodar(estado->marcarLeituraLocal(kConta, "5511", true, sessao));
  EXPECT_EQ(estado->naoLidas(), 0);
  EXPECT_EQ(pedidosDe("POST", caminho).size(), 1u);

  // Unread by hand in a conversation the customer never wrote to: zeroed on
  // opening, with no message to report to the channel.
  json daEquipe = msgDoCliente("7700", "e1", relogio.agora, "Olá");
  daEquipe["minha"] = true;
  daEquipe["origem"] = "app";
  base::rodar(estado->aplicar(daEquipe));
  base::rodar(estado->marcarLeituraLocal(kConta, "7700", false, sessao));
  base::rodar(estado->abrir(kConta, "7700", sessao));
  EXPECT_EQ(base::rodar(banco()->conversa(kConta, "7700"))->naoLidas, 0);
  teste::esvaziar();
  EXPECT_TRUE(pedidosDe("POST", "/zu/mensagens/conta/whatsapp:1/conversa/7700/lida").empty());

  // A conversation of an account that is not connected is not recorded as open.
  base::rodar(estado->abrir("telegram:9", "1", sessao));
  EXPECT_FALSE(estado->estaAberta("telegram:9", "1"));
}

TEST_F(VistasDoEstado, TypingIsPublishedAtMostEveryThreeSecondsRecordingWinsAndAStopFollowsFourQuietSeconds) {
  entrar();
  const auto sessao = zerezi::MensagensApi::capturarSessao();
  const std::string caminho = "/zu/mensagens/conta/whatsapp:1/conversa/5511/respondendo";
  auto publicados = [&] {
    std::vector<json> r;
    for (const auto& p : pedidosDe("POST", caminho)) r.push_back(json::parse(p.corpo));
    return r;
  };
  int janela = 0;
  // Ten seconds of typing in the main view, a key every second.
  for (int s = 0; s < 10; ++s) {
    estado->digitandoDaVista(nullptr, kConta, "5511", true, "digitando", sessao, "m9");
    relogio.avancar(1);
  }
  ASSERT_TRUE(teste::esperarAte([&] { return publicados().size() == 4; }));
  for (const auto& p : publicados()) EXPECT_EQ(p, (json{{"ativo", true}, {"estado", "digitando"}, {"ultima", "m9"}}));

  // A messages window records a voice note on the same conversation.
  estado->digitandoDaVista(&janela, kConta, "5511", true, "gravando", sessao, "");
  ASSERT_TRUE(teste::esperarAte([&] { return publicados().size() == 5; }));
  EXPECT_EQ(publicados().back(), (json{{"ativo", true}, {"estado", "gravando"}}));
  // The window stops: the main view's typing is what is wanted again.
  estado->pararDigitacaoDaVista(&janela);
  ASSERT_TRUE(teste::esperarAte([&] { return publicados().size() == 6; }));
  EXPECT_EQ(publicados().back(), (json{{"ativo", true}, {"estado", "digitando"}, {"ultima", "m9"}}));
  estado->digitandoDaVista(nullptr, kConta, "5511", false, "digitando", sessao, "");
  ASSERT_TRUE(teste::esperarAte([&] { return publicados().size() == 7; }));
  EXPECT_EQ(publicados().back(), (json{{"ativo", false}, {"estado", "digitando"}}));

  // One key, then nothing: renewed once at three seconds, stopped at four.
  estado->digitandoDaVista(nullptr, kConta, "5511", true, "digitando", sessao, "");
  ASSERT_TRUE(teste::esperarAte([&] { return publicados().size() == 8; }));
  relogio.avancar(1);
  relogio.avancar(1);
  teste::esvaziar();
  EXPECT_EQ(publicados().size(), 8u);
  relogio.avancar(1);
  ASSERT_TRUE(teste::esperarAte([&] { return publicados().size() == 9; }));
  EXPECT_EQ(publicados().back()["ativo"], true);
  relogio.avancar(1);
  ASSERT_TRUE(teste::esperarAte([&] { return publicados().size() == 10; }));
  EXPECT_EQ(publicados().back()["ativo"], false);
  // Nothing is left to check, so the timer is gone.
  EXPECT_FALSE(relogio.espera(1000));
}

TEST_F(VistasDoEstado, AViewerRoleNeverPublishesTyping) {
  respostaDasContas = json{{"contas", json::array({{{"id", kConta}, {"canal", "whatsapp"}, {"papel", "ver"}}})}};
  entrar();
  estado->digitandoDaVista(nullptr, kConta, "5511", true, "digitando", zerezi::MensagensApi::capturarSessao(), "");
  relogio.avancar(1);
  teste::esvaziar();
  EXPECT_TRUE(pedidosDe("POST", "/zu/mensagens/conta/whatsapp:1/conversa/5511/respondendo").empty());
}

using EventosDoEstado = EstadoTeste;

TEST_F(EventosDoEstado, AssignmentsAccountStateRemovalAndUnknownTypesActOnTheStateOnly) {
  servico.responderPorPrefixo("GET", "/zu/mensagens/conta/", [](const fakes::PedidoAoServico& p) {
    if (p.caminho.ends_with("/janelas"))
      return fakes::RespostaDoServico{200, R"({"recebendo":false,"janelas":{"c1":3600},"humano":{}})"};
    return fakes::RespostaDoServico{200, R"({"atribuicoes":{"c1":{"id":"p1","nome":"Bia"}}})"};
  });
  entrar();
  ASSERT_TRUE(teste::esperarAte([this] { return estado->estadoDaConta(kConta).has_value(); }));
  EXPECT_EQ(estado->estadoDaConta(kConta)->json().value("recebendo", true), false);
  ASSERT_TRUE(estado->atribuidaA(kConta, "c1"));
  EXPECT_EQ(estado->atribuidaA(kConta, "c1")->json().value("nome", ""), "Bia");

  const auto evento = [](json e) {
    e["conta"] = kConta;
    return e;
  };
  base::rodar(estado->aplicar(evento({{"t", "atribuicao"}, {"conversa", "c2"}, {"para", {{"id", "p2"}}}})));
  base::rodar(estado->aplicar(evento({{"t", "atribuicao"}, {"conversa", "c1"}, {"para", nullptr}})));
  EXPECT_FALSE(estado->atribuidaA(kConta, "c1"));
  ASSERT_TRUE(estado->atribuidaA(kConta, "c2"));
  EXPECT_EQ(estado->atribuidaA(kConta, "c2")->json().value("id", ""), "p2");

  base::rodar(estado->aplicar(evento({{"t", "conta_estado"}, {"historico_progresso", 40}})));
  EXPECT_EQ(estado->estadoDaConta(kConta)->json().value("historico_progresso", 0), 40);
  EXPECT_EQ(estado->estadoDaConta(kConta)->json().value("recebendo", true), false);

  EXPECT_NO_THROW(base::rodar(estado->aplicar(evento({{"t", "desconhecido"}, {"conversa", "c1"}}))));
  EXPECT_NO_THROW(base::rodar(estado->aplicar(evento({{"conversa", "c1"}}))));

  // The account is removed elsewhere: its data goes and the list is asked again.
  base::rodar(estado->aplicar(msgDoCliente("5511", "m1", relogio.agora)));
  const auto listas = pedidosDe("GET", "/zu/mensagens/").size();
  respostaDasContas = json{{"contas", json::array()}};
  base::rodar(estado->aplicar(evento({{"t", "conta_removida"}})));
  EXPECT_TRUE(estado->contas().empty());
  EXPECT_TRUE(base::rodar(banco()->contasGuardadas()).empty());
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("GET", "/zu/mensagens/").size() == listas + 1; }));
}

TEST_F(EventosDoEstado, ASentMessageIsStoredOnceWithANoticeToTheViewsAndNothingHappensWithoutAStore) {
  entrar();
  json enviada = msgDoCliente("5511", "m1", relogio.agora, "Olá, Ana");
  enviada["minha"] = true;
  enviada["origem"] = "app";
  zerezi::MensagemMsg m = zerezi::MensagemMsg::deEvento(enviada);
  const auto revisao = estado->revisao();
  base::rodar(estado->guardarEnviada(m));
  EXPECT_EQ(estado->revisao(), revisao + 1);
  EXPECT_TRUE(base::rodar(banco()->mensagem(kConta, "m1")));
  EXPECT_TRUE(avisos.empty());

  // Signed out: no store, no error, no notice to the views.
  contaAtual.clear();
  const auto semConta = estado->revisao();
  EXPECT_NO_THROW(base::rodar(estado->guardarEnviada(m)));
  EXPECT_EQ(estado->revisao(), semConta);
  EXPECT_THROW(base::rodar(estado->aplicar(msgDoCliente("5511", "m2", relogio.agora))), std::exception);
}

TEST_F(EventosDoEstado, TheServicesReplyWindowsRaiseTheLastCustomerTimeOfStoredConversations) {
  servico.responderPorPrefixo("GET", "/zu/mensagens/conta/", [](const fakes::PedidoAoServico& p) {
    if (p.caminho.ends_with("/janelas"))
      return fakes::RespostaDoServico{200, R"({"janelas":{"c1":3600,"c2":null},"humano":{"c1":7200,"c2":7200}})"};
    return fakes::RespostaDoServico{200, R"({"atribuicoes":{}})"};
  });
  entrar();
  const auto agora = static_cast<std::int64_t>(relogio.agora);
  const std::int64_t antiga = agora - 700000;
  for (const char* c : {"c1", "c2"}) base::rodar(estado->aplicar(msgDoCliente(c, std::string("m-") + c, antiga)));
  base::rodar(estado->carregar());
  auto ultima = [this](const char* c) { return base::rodar(banco()->conversa(kConta, c))->ultimaEntradaEm; };
  // The pass of the first load may still run; the values settle at the later bound.
  EXPECT_TRUE(teste::esperarAte([&] { return ultima("c1") == agora + 3600 - 86400; })) << ultima("c1");
  // A null window counts as 0 left, which is still later than the human-agent one.
  EXPECT_TRUE(teste::esperarAte([&] { return ultima("c2") == agora - 86400; })) << ultima("c2");
}
