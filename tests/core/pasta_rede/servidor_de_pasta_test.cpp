#include <sys/stat.h>

#include <set>

#include "tests/comum/cliente_cru.hpp"
#include "tests/core/pasta_rede/apoio_servidor_de_pasta.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::RespostaHttp;
using teste::ServidorDePastaTeste;
namespace fs = std::filesystem;

namespace {

class Pareamento : public ServidorDePastaTeste {};

TEST_F(Pareamento, OCodigoCertoDaUmaChaveQueAbreOsPedidos) {
  const std::string codigo = ligar();
  ASSERT_EQ(codigo.size(), 6u);
  EXPECT_NE(codigo.front(), '0');
  auto r = parear(codigo);
  ASSERT_EQ(r.status, 200);
  const auto j = r.json();
  const std::string chave = j.at("chave");
  EXPECT_EQ(chave.size(), 32u);
  EXPECT_EQ(chave.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(j.at("raiz"), servidor().raiz());
  EXPECT_EQ(j.at("pasta"), "compartilhada");
  EXPECT_EQ(j.at("aparelho"), g_get_host_name());

  // A number is read in its decimal form.
  EXPECT_EQ(pedir("POST", "/parear", std::nullopt, "{\"codigo\":" + codigo + "}").status, 200);

  auto ola = pedir("GET", "/ola", chave);
  ASSERT_EQ(ola.status, 200);
  EXPECT_EQ(ola.cabecalhos["content-type"], "application/json; charset=utf-8");
  EXPECT_EQ(ola.json().at("resourcesV1"), true);
  EXPECT_EQ(ola.json().at("raiz"), servidor().raiz());

  std::string umaDiferente = chave;
  umaDiferente[5] = umaDiferente[5] == 'A' ? 'B' : 'A';
  for (const std::optional<std::string>& ficha :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional(chave.substr(1)),
        std::optional(chave + "x"), std::optional(umaDiferente)}) {
    auto negado = pedir("GET", "/listar", ficha);
    EXPECT_EQ(negado.status, 401) << ficha.value_or("(sem cabeçalho)");
    EXPECT_TRUE(negado.corpo.empty());
  }
  EXPECT_EQ(pedir("GET", "/nao-existe", chave).status, 404);
  EXPECT_EQ(pedir("GET", "/nao-existe").status, 401);
}

TEST_F(Pareamento, SemAChaveUmEnvioGrandeNaoELido) {
  ligar();
  const std::string chave = pareado();
  const int porta = servidor().porta();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(porta) + "\r\n";
  constexpr std::size_t kGrande = std::size_t(200) << 20;
  teste::EnvioGrande grande;
  teste::comLaco([&] {
    grande = teste::enviarCorpoGrande(
        porta, "POST /gravar?c=a.bin HTTP/1.1\r\n" + host + "Content-Length: " + std::to_string(kGrande) + "\r\n\r\n",
        kGrande);
  });
  EXPECT_TRUE(grande.respondeuAntesDoCorpo);
  EXPECT_EQ(grande.status, 401);
  EXPECT_LT(grande.enviados, kGrande);
  EXPECT_LT(grande.crescimentoKb, 64 * 1024);
  // A page is no peer, even one holding the key.
  int daPagina = 0;
  teste::comLaco([&] {
    teste::ClienteCru c(porta);
    c.enviar("GET /ola HTTP/1.1\r\n" + host + "Authorization: Bearer " + chave + "\r\nOrigin: https://mal.exemplo\r\n\r\n");
    daPagina = teste::statusDe(c.resposta());
  });
  EXPECT_EQ(daPagina, 403);
  EXPECT_EQ(pedir("GET", "/ola", chave).status, 200);
}

TEST_F(Pareamento, DoisErrosNaoTrocamOCodigoETresTrocamCodigoEChave) {
  const std::string codigo = ligar();
  const std::string chave = parear(codigo).json().at("chave");
  int mudancas = 0;
  const auto id = servidor().alteracoes().adicionarOuvinte([&] { ++mudancas; });
  const std::string errado = codigo == "123456" ? "654321" : "123456";
  EXPECT_EQ(parear(errado).status, 403);
  EXPECT_EQ(parear(errado).status, 403);
  EXPECT_EQ(parear(codigo).status, 200);
  // The count started again: two more wrong ones keep the code.
  EXPECT_EQ(parear(errado).status, 403);
  EXPECT_EQ(parear(errado).status, 403);
  EXPECT_EQ(servidor().codigo(), codigo);
  EXPECT_EQ(mudancas, 0);
  EXPECT_EQ(parear(errado).status, 403);
  EXPECT_NE(servidor().codigo(), codigo);
  EXPECT_EQ(mudancas, 1);
  EXPECT_EQ(pedir("GET", "/ola", chave).status, 401);
  EXPECT_EQ(parear(codigo).status, 403);
  servidor().alteracoes().removerOuvinte(id);
}

TEST_F(Pareamento, UmAparelhoQueErraDemaisSoVoltaNumNovoCompartilhamento) {
  servidor().tentativasPorAparelho = 4;
  ligar();
  // Three wrong codes renew the code; the fourth, on the new one, is the last this peer gets.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(parear("000000").status, 403);
  EXPECT_EQ(parear(servidor().codigo()).status, 403);
  EXPECT_EQ(parear(ligar()).status, 200);
  // An empty body too: it once ended in a 500 that counted no wrong try.
  for (const char* corpo : {"nada de json", "[]", "{}", "{\"codigo\": null}", ""})
    EXPECT_EQ(pedir("POST", "/parear", std::nullopt, corpo).status, 403) << corpo;
}

TEST_F(Pareamento, OCodigoVencidoEhTrocadoSemDerrubarQuemJaPareou) {
  const std::string codigo = ligar();
  const std::string chave = parear(codigo).json().at("chave");
  int mudancas = 0;
  const auto id = servidor().alteracoes().adicionarOuvinte([&] { ++mudancas; });
  // From here on every code is older than it may be.
  servidor().validadeDoCodigoMs = 0;
  EXPECT_EQ(parear(codigo).status, 403);
  EXPECT_NE(servidor().codigo(), codigo);
  EXPECT_EQ(mudancas, 1);
  EXPECT_EQ(pedir("GET", "/ola", chave).status, 200);
  servidor().validadeDoCodigoMs = 60'000;
  EXPECT_EQ(parear(servidor().codigo()).status, 200);
  servidor().alteracoes().removerOuvinte(id);
}

TEST_F(Pareamento, ParadoNadaResponde) {
  EXPECT_EQ(servidor().porta(), 0);
  const std::string chave = pareado();
  servidor().desligar();
  EXPECT_EQ(servidor().porta(), 0);
  EXPECT_TRUE(servidor().codigo().empty());
  EXPECT_TRUE(servidor().raiz().empty());
  // A new share on the same folder cuts the devices paired before.
  ligar();
  EXPECT_NE(servidor().porta(), 0);
  EXPECT_EQ(pedir("GET", "/ola", chave).status, 401);
}

TEST_F(Pareamento, UmaPastaQueSumiuNaoComeca) {
  try {
    servidor().ligar(compartilhada + "/nao-existe");
    FAIL() << "começou";
  } catch (const ErroAoCompartilharPasta& e) {
    EXPECT_STREQ(e.what(), "Essa pasta não existe mais aqui.");
  }
  EXPECT_FALSE(servidor().ligado());
  EXPECT_EQ(servidor().porta(), 0);
}

TEST_F(Pareamento, UmCorpoGrandeDemaisEhRecusadoAntesDeSerLido) {
  ligar();
  const std::string enorme(200 * 1024, 'x');
  EXPECT_EQ(pedir("POST", "/parear", std::nullopt, enorme).status, 413);
  EXPECT_EQ(pedir("POST", "/criar-pasta?c=x", std::nullopt, enorme).status, 413);
}

// ---- confinement ----

class Confinamento : public ServidorDePastaTeste {
protected:
  void SetUp() override {
    ServidorDePastaTeste::SetUp();
    fs::create_directories(em("sub/dentro"));
    escrever("sub/a.txt", "aaa");
    fs::create_directory_symlink(fora, em("link-fora"));
    fs::create_symlink(fora + "/segredo.txt", em("arquivo-fora"));
    fs::create_symlink(fora + "/nao-existe.txt", em("link-pra-nada"));
    fs::create_symlink(em("sub/a.txt"), em("link-dentro"));
    chave = pareado();
  }
  std::string chave;
};

TEST_F(Confinamento, NenhumaOperacaoSaiDaPastaPorCaminhoOuPorLink) {
  struct Caso {
    const char* metodo;
    const char* caminho;
  };
  const std::string alheio = teste::ServidorDePastaTeste::q(fora + "/segredo.txt");
  const Caso casos[] = {
      {"GET", "/listar?c=.."},
      {"GET", "/listar?c=link-fora"},
      {"GET", "/listar?c=sub/../../fora"},
      {"GET", "/ler?c=link-fora/segredo.txt"},
      {"GET", "/ler?c=arquivo-fora"},
      {"GET", "/ler?c=../fora/segredo.txt"},
      {"POST", "/gravar?c=link-fora/segredo.txt"},
      {"POST", "/gravar?c=arquivo-fora"},
      {"POST", "/gravar?c=link-pra-nada"},
      {"POST", "/gravar?c=link-fora/novo.txt"},
      {"DELETE", "/remover?c=link-fora/segredo.txt"},
      {"DELETE", "/remover?c=arquivo-fora"},
      {"GET", "/existe?c=link-fora/segredo.txt"},
      {"POST", "/criar-arquivo?c=link-fora/novo.txt"},
      {"POST", "/criar-pasta?c=link-fora/nova"},
      {"GET", "/buscar?c=link-fora&re=seg"},
      {"GET", "/metricas?c=/etc"},
      {"POST", "/mover?de=link-fora/segredo.txt&para=roubado.txt"},
      {"POST", "/mover?de=sub/a.txt&para=link-fora/a.txt"},
  };
  for (const auto& c : casos) {
    std::string caminho = c.caminho;
    auto r = pedir(c.metodo, caminho, chave, std::string("mudado"));
    EXPECT_EQ(r.status, 403) << c.metodo << " " << caminho;
    EXPECT_TRUE(r.corpo.empty()) << caminho;
  }
  EXPECT_EQ(pedir("GET", "/ler?c=" + alheio, chave).status, 403);
  EXPECT_EQ(teste::lerArquivo(fora + "/segredo.txt"), "de fora");
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(fora), {}).size(), 1u);
  EXPECT_FALSE(fs::exists(em("roubado.txt")));
}

TEST_F(Confinamento, CaminhosQueFicamDentroSaoAceitosNaFormaNormal) {
  auto r = pedir("GET", "/ler?c=sub/dentro/../a.txt", chave);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.corpo, "aaa");
  // A link to a file of the share reads that file.
  EXPECT_EQ(pedir("GET", "/ler?c=link-dentro", chave).corpo, "aaa");
  EXPECT_EQ(pedir("GET", "/ler?c=" + q(em("sub/a.txt")), chave).corpo, "aaa");
  // Without "c", the root.
  auto raiz = pedir("GET", "/listar", chave).json().at("itens");
  std::set<std::string> nomes;
  for (const auto& i : raiz) nomes.insert(i.at("nome"));
  EXPECT_EQ(nomes, (std::set<std::string>{"sub", "link-fora", "arquivo-fora", "link-pra-nada", "link-dentro"}));
  for (const auto& i : raiz) {
    EXPECT_EQ(i.at("caminho"), servidor().raiz() + "/" + i.at("nome").get<std::string>());
    // A link is never a folder, and tells no size of what lies outside.
    if (i.at("nome") == "link-fora" || i.at("nome") == "arquivo-fora") {
      EXPECT_EQ(i.at("pasta"), false);
      EXPECT_EQ(i.at("tamanho"), 0);
    }
    if (i.at("nome") == "link-dentro") {
      EXPECT_EQ(i.at("tamanho"), 3);
    }
    if (i.at("nome") == "sub") {
      EXPECT_EQ(i.at("pasta"), true);
    }
  }
  // The entry itself: links are not followed.
  EXPECT_EQ(pedir("GET", "/existe?c=link-pra-nada", chave).json().at("existe"), true);
  EXPECT_EQ(pedir("GET", "/existe?c=sub/nada", chave).json().at("existe"), false);
  // Removing a link to a file of the share removes the link only.
  EXPECT_EQ(pedir("DELETE", "/remover?c=link-dentro", chave).status, 200);
  EXPECT_FALSE(fs::is_symlink(em("link-dentro")));
  EXPECT_EQ(teste::lerArquivo(em("sub/a.txt")), "aaa");
}

TEST_F(Confinamento, UmaRaizTrocadaPorLinkNaoLevaOCompartilhamentoParaOutroLugar) {
  fs::rename(compartilhada, compartilhada + "-antes");
  fs::create_directory_symlink(fora, compartilhada);
  EXPECT_EQ(pedir("GET", "/ler?c=segredo.txt", chave).status, 403);
  EXPECT_EQ(pedir("GET", "/listar", chave).status, 403);
  EXPECT_EQ(pedir("POST", "/gravar?c=novo.txt", chave, std::string("x")).status, 403);
  EXPECT_FALSE(fs::exists(fora + "/novo.txt"));
}

// ---- file operations ----

class OperacoesDaPasta : public ServidorDePastaTeste {
protected:
  void SetUp() override {
    ServidorDePastaTeste::SetUp();
    chave = pareado();
  }
  std::string chave;
};

TEST_F(OperacoesDaPasta, GravarLerEListar) {
  std::string grande(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>(i * 7 % 251);
  auto g = pedir("POST", "/gravar?c=" + q("novo/fundo/é.bin"), chave, grande);
  ASSERT_EQ(g.status, 200);
  EXPECT_EQ(g.json(), (nlohmann::json{{"ok", true}, {"bytes", grande.size()}}));
  EXPECT_EQ(teste::lerArquivo(em("novo/fundo/é.bin")), grande);
  auto l = pedir("GET", "/ler?c=" + q("novo/fundo/é.bin"), chave);
  EXPECT_EQ(l.status, 200);
  EXPECT_EQ(l.cabecalhos["content-type"], "application/octet-stream");
  EXPECT_TRUE(l.corpo == grande) << l.corpo.size();
  // No temporary left beside it.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(em("novo/fundo")), {}).size(), 1u);

  auto lista = pedir("GET", "/listar?c=novo/fundo", chave).json();
  ASSERT_EQ(lista.at("itens").size(), 1u);
  EXPECT_EQ(lista["itens"][0], (nlohmann::json{{"nome", "é.bin"},
                                               {"caminho", servidor().raiz() + "/novo/fundo/é.bin"},
                                               {"pasta", false},
                                               {"tamanho", grande.size()}}));
  EXPECT_EQ(pedir("GET", "/ler?c=novo", chave).status, 404);
  EXPECT_EQ(pedir("GET", "/ler?c=nada.txt", chave).status, 404);
  EXPECT_EQ(pedir("GET", "/listar?c=nada", chave).status, 500);
  EXPECT_EQ(pedir("GET", "/ler?c=vazio.txt", chave).status, 404);
  escrever("vazio.txt", "");
  auto vazio = pedir("GET", "/ler?c=vazio.txt", chave);
  EXPECT_EQ(vazio.status, 200);
  EXPECT_TRUE(vazio.corpo.empty());
}

TEST_F(OperacoesDaPasta, CriarMoverERemoverSeguemSuasRegras) {
  struct Caso {
    const char* metodo;
    const char* caminho;
    int status;
  };
  fs::create_directories(em("p/q"));
  escrever("p/f.txt", "f");
  escrever("outro.txt", "o");
  const Caso casos[] = {
      {"POST", "/criar-arquivo?c=p/f.txt", 409},
      {"POST", "/criar-arquivo?c=p", 409},
      {"POST", "/criar-arquivo?c=falta/x.txt", 500},
      {"POST", "/criar-arquivo?c=p/novo.txt", 200},
      {"POST", "/criar-pasta?c=p/q", 409},
      {"POST", "/criar-pasta?c=falta/x", 500},
      {"POST", "/criar-pasta?c=p/nova", 200},
      {"POST", "/mover?de=&para=x", 403},
      {"POST", "/mover?de=.&para=x", 403},
      {"POST", "/mover?de=nada&para=x", 404},
      {"POST", "/mover?de=p/f.txt&para=outro.txt", 409},
      {"POST", "/mover?de=p/f.txt&para=falta/f.txt", 404},
      {"POST", "/mover?de=p&para=p/q/p", 400},
      {"POST", "/mover?de=p/f.txt&para=p/q/g.txt", 200},
      {"POST", "/mover?de=p/q&para=q2", 200},
      {"DELETE", "/remover?c=p", 200},
      {"DELETE", "/remover?c=nada", 200},
      {"DELETE", "/remover?c=outro.txt", 200},
  };
  for (const auto& c : casos) {
    auto r = pedir(c.metodo, c.caminho, chave);
    EXPECT_EQ(r.status, c.status) << c.metodo << " " << c.caminho;
    if (c.status == 200) {
      EXPECT_EQ(r.json().at("ok"), true) << c.caminho;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(em("p/novo.txt")));
  EXPECT_TRUE(fs::is_directory(em("p/nova")));
  EXPECT_TRUE(fs::is_directory(em("p"))); // a folder is never removed
  EXPECT_EQ(teste::lerArquivo(em("q2/g.txt")), "f");
  EXPECT_FALSE(fs::exists(em("outro.txt")));

  // A link is moved as a link.
  fs::create_symlink("q2/g.txt", em("atalho"));
  EXPECT_EQ(pedir("POST", "/mover?de=atalho&para=p/atalho", chave).status, 200);
  EXPECT_TRUE(fs::is_symlink(em("p/atalho")));
  // A pipe is not moved.
  ASSERT_EQ(::mkfifo(em("cano").c_str(), 0600), 0);
  EXPECT_EQ(pedir("POST", "/mover?de=cano&para=cano2", chave).status, 500);
}

TEST_F(OperacoesDaPasta, ABuscaAndaPelaPastaComLimiteEPadraoContido) {
  for (const char* f : {"src/b.dart", "src/a.dart", "src/sub/c.dart", "node_modules/x.dart", "src/.git/y.dart",
                        "build/z.dart", "src/leia.md"})
    escrever(f, "x");
  fs::create_directories(em("src"));
  fs::create_symlink(em("src/a.dart"), em("src/link.dart"));
  auto itens = [&](const std::string& consulta) {
    std::vector<std::string> r;
    const auto j = pedir("GET", "/buscar?" + consulta, chave).json();
    for (const auto& i : j.at("itens")) r.push_back(i.at("caminho"));
    return r;
  };
  const std::string raiz = servidor().raiz();
  EXPECT_EQ(itens("re=" + q("\\.dart$")),
            (std::vector<std::string>{raiz + "/src/a.dart", raiz + "/src/b.dart", raiz + "/src/sub/c.dart"}));
  EXPECT_EQ(itens("c=src&re=" + q("^sub/")), (std::vector<std::string>{raiz + "/src/sub/c.dart"}));
  EXPECT_EQ(itens("re=" + q("dart") + "&teto=1").size(), 1u);
  EXPECT_TRUE(itens("re=").empty());
  EXPECT_TRUE(itens("").empty());
  auto r = pedir("GET", "/buscar?re=" + q("src/b"), chave).json();
  EXPECT_EQ(r.at("itens")[0], (nlohmann::json{{"nome", "b.dart"}, {"caminho", raiz + "/src/b.dart"}}));

  for (int i = 0; i < 230; ++i) escrever("muitos/" + std::to_string(1000 + i) + ".txt", "");
  auto duzentos = itens("c=muitos&re=txt");
  EXPECT_EQ(duzentos.size(), 200u);
  EXPECT_TRUE(std::is_sorted(duzentos.begin(), duzentos.end()));
  EXPECT_EQ(itens("c=muitos&re=txt&teto=abc").size(), 200u);

  EXPECT_EQ(pedir("GET", "/buscar?re=" + q("(abc"), chave).status, 500);
  // A pattern that would backtrack for ages stops at the match limit.
  escrever("r/" + std::string(40, 'a') + "!", "");
  EXPECT_EQ(pedir("GET", "/buscar?c=r&re=" + q("^(a+)+$"), chave).status, 500);
}

// ---- discovery ----

class Procura : public ServidorDePastaTeste {
protected:
  void SetUp() override {
    ServidorDePastaTeste::SetUp();
    sonda_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
    g_socket_set_blocking(sonda_, FALSE);
    GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* a = g_inet_socket_address_new(lo, 0);
    g_socket_bind(sonda_, a, FALSE, nullptr);
    g_object_unref(a);
    g_object_unref(lo);
  }
  void TearDown() override {
    g_socket_close(sonda_, nullptr);
    g_object_unref(sonda_);
    ServidorDePastaTeste::TearDown();
  }
  void enviar(const std::string& texto) {
    GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* a = g_inet_socket_address_new(lo, static_cast<guint16>(servidor().portaDeProcura));
    ASSERT_GE(g_socket_send_to(sonda_, a, texto.data(), texto.size(), nullptr, nullptr), 0);
    g_object_unref(a);
    g_object_unref(lo);
  }
  std::optional<std::string> receber() {
    char buffer[2048];
    std::optional<std::string> r;
    teste::esperarAte([&] {
      const gssize n = g_socket_receive(sonda_, buffer, sizeof buffer, nullptr, nullptr);
      if (n >= 0) r = std::string(buffer, static_cast<std::size_t>(n));
      return r.has_value();
    });
    return r;
  }
  bool nadaMaisNaFila() {
    char buffer[16];
    return g_socket_receive(sonda_, buffer, sizeof buffer, nullptr, nullptr) < 0;
  }
  GSocket* sonda_ = nullptr;
};

TEST_F(Procura, ASondaEhRespondidaNoLoopbackEOutrosTextosNao) {
  ligar();
  ASSERT_TRUE(servidor().procurando());
  for (const char* outro : {"ZEREZI-PASTA-PROCURA/2", "oi", "zerezi-pasta-procura/1", "\xff\xfe"}) enviar(outro);
  enviar("ZEREZI-PASTA-PROCURA/1\n");
  auto r = receber();
  ASSERT_TRUE(r);
  EXPECT_EQ(nlohmann::json::parse(*r), (nlohmann::json{{"aparelho", g_get_host_name()},
                                                       {"pasta", "compartilhada"},
                                                       {"porta", servidor().porta()}}));
  // Datagrams are answered in order: the other texts would have come first.
  EXPECT_TRUE(nadaMaisNaFila());
}

TEST_F(Procura, SemAPortaDaProcuraOCompartilhamentoSegue) {
  GSocket* dono = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
  GInetAddress* qualquer = g_inet_address_new_any(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* a = g_inet_socket_address_new(qualquer, static_cast<guint16>(servidor().portaDeProcura));
  ASSERT_TRUE(g_socket_bind(dono, a, FALSE, nullptr));
  const std::string codigo = ligar();
  EXPECT_FALSE(servidor().procurando());
  EXPECT_EQ(parear(codigo).status, 200);
  g_object_unref(a);
  g_object_unref(qualquer);
  g_socket_close(dono, nullptr);
  g_object_unref(dono);
}

} // namespace
