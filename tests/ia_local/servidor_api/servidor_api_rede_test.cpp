// Exposure to the home network: the server lives in one network namespace,
// the clients in another, joined by a veth pair.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace servidor_api_rede_teste {

struct Execucao {
  int codigo = -1;
  std::string saida;
};

Execucao rodar(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Execucao r;
  gchar* out = nullptr;
  gint estado = 0;
  if (g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr, &estado,
                   nullptr)) {
    r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    r.saida = out != nullptr ? out : "";
  }
  g_free(out);
  return r;
}

struct Rede {
  std::string s = "zapis" + std::to_string(getpid());
  std::string c = "zapic" + std::to_string(getpid());
  std::string vs = "vas" + std::to_string(getpid() % 100000);
  std::string vc = "vac" + std::to_string(getpid() % 100000);
  bool pronta = false;

  Rede() {
    const std::vector<std::vector<std::string>> passos = {
        {"ip", "netns", "add", s},
        {"ip", "netns", "add", c},
        {"ip", "link", "add", vs, "type", "veth", "peer", "name", vc},
        {"ip", "link", "set", vs, "netns", s},
        {"ip", "link", "set", vc, "netns", c},
        {"ip", "-n", s, "addr", "add", "10.73.0.1/24", "dev", vs},
        {"ip", "-n", s, "addr", "add", "203.0.113.5/24", "dev", vs}, // a public address that must stay closed
        {"ip", "-n", s, "link", "set", vs, "up"},
        {"ip", "-n", s, "link", "set", "lo", "up"},
        {"ip", "-n", c, "addr", "add", "10.73.0.2/24", "dev", vc},
        {"ip", "-n", c, "addr", "add", "10.73.0.3/24", "dev", vc},
        {"ip", "-n", c, "link", "set", vc, "up"},
        {"ip", "-n", c, "route", "add", "203.0.113.0/24", "dev", vc},
        {"ip", "-n", c, "link", "set", "lo", "up"},
    };
    for (const auto& p : passos) {
      if (rodar(p).codigo != 0) return;
    }
    pronta = true;
  }
  ~Rede() {
    rodar({"ip", "netns", "del", s});
    rodar({"ip", "netns", "del", c});
  }
};

TEST(ServidorApiNaRede, SoOParListadoEntraESoEnderecosPrivadosEscutam) {
  if (g_find_program_in_path("ip") == nullptr || g_find_program_in_path("curl") == nullptr) {
    GTEST_SKIP() << "ip or curl missing";
  }
  Rede rede;
  if (!rede.pronta) GTEST_SKIP() << "cannot make network namespaces here";

  const std::vector<std::string> cmd = {"ip", "netns", "exec", rede.s, ZEREZI_SERVIDOR_API_AUXILIAR, "0", "10.73.0.2"};
  std::vector<const char*> argv;
  for (const auto& a : cmd) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GSubprocess* servidor = g_subprocess_newv(
      argv.data(), static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE),
      nullptr);
  ASSERT_NE(servidor, nullptr);
  GDataInputStream* linhas = g_data_input_stream_new(g_subprocess_get_stdout_pipe(servidor));
  gchar* primeira = g_data_input_stream_read_line(linhas, nullptr, nullptr, nullptr);
  ASSERT_NE(primeira, nullptr);
  std::istringstream in(primeira);
  g_free(primeira);
  int porta = 0;
  std::string chave;
  in >> porta >> chave;
  ASSERT_GT(porta, 0);
  const std::string p = std::to_string(porta);

  auto pedir = [&](const std::string& origem, const std::string& host) {
    return rodar({"ip", "netns", "exec", rede.c, "curl", "-s", "--noproxy", "*", "--max-time", "10", "--interface",
                  origem, "-o", "-", "-w", "\n%{http_code}", "-H", "Authorization: Bearer " + chave,
                  "http://" + host + ":" + p + "/v1/models"});
  };
  const auto listado = pedir("10.73.0.2", "10.73.0.1");
  EXPECT_EQ(listado.saida.substr(listado.saida.rfind('\n') + 1), "200") << listado.saida;
  EXPECT_NE(listado.saida.find("\"id\":\"gen\""), std::string::npos);

  const auto outro = pedir("10.73.0.3", "10.73.0.1");
  EXPECT_EQ(outro.saida.substr(outro.saida.rfind('\n') + 1), "403") << outro.saida;
  EXPECT_NE(outro.saida.find("\"ip_denied\""), std::string::npos);

  const auto publico = pedir("10.73.0.2", "203.0.113.5");
  EXPECT_EQ(publico.codigo, 7) << publico.saida; // connection refused: nothing listens there

  // Listening sockets of the server's namespace on its port.
  const auto ss = rodar({"ip", "netns", "exec", rede.s, "ss", "-ltnH"});
  std::vector<std::string> locais;
  std::istringstream tabela(ss.saida);
  for (std::string linha; std::getline(tabela, linha);) {
    std::istringstream campos(linha);
    std::string estado, recv, send, local;
    campos >> estado >> recv >> send >> local;
    if (local.size() > p.size() && local.substr(local.size() - p.size() - 1) == ":" + p) locais.push_back(local);
  }
  std::sort(locais.begin(), locais.end());
  EXPECT_EQ(locais, (std::vector<std::string>{"10.73.0.1:" + p, "127.0.0.1:" + p})) << ss.saida;

  g_output_stream_close(g_subprocess_get_stdin_pipe(servidor), nullptr, nullptr);
  EXPECT_TRUE(g_subprocess_wait(servidor, nullptr, nullptr));
  g_object_unref(linhas);
  g_object_unref(servidor);
}

} // namespace servidor_api_rede_teste
