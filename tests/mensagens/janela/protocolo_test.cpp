#include <filesystem>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/desktop/janela_canal.hpp"
#include "data/preferencias/store.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"

using zerezi::analisarArgumentosJanelaMensagens;
using zerezi::AparenciaJanelaConversa;
using zerezi::ConfiguracaoJanelaMensagens;

namespace {

const std::string kToken(64, 'a');
const std::string kTokenMisto = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::vector<std::string> args(const std::string& janela, const std::string& porta) {
  return {"--zerezi-mensagens-window=" + janela, "--zerezi-mensagens-port=" + porta};
}

template <typename F>
void esperarErro(const char* nome, const char* codigo, F&& f) {
  try {
    f();
    ADD_FAILURE() << nome << ": accepted";
  } catch (const zerezi::ErroDeFormato& e) {
    EXPECT_STREQ(e.what(), codigo) << nome;
  }
}

} // namespace

TEST(ArgumentosDaJanelaMensagens, OtherProcessKindsAreNotMessagesWindows) {
  EXPECT_EQ(analisarArgumentosJanelaMensagens({}, kToken), std::nullopt);
  EXPECT_EQ(analisarArgumentosJanelaMensagens({"--segundo-plano", "--zerezi-floating-chat=x"}, kToken), std::nullopt);
}

TEST(ArgumentosDaJanelaMensagens, ValidInAnyOrderAndWhatTheMainProcessWrites) {
  auto c = analisarArgumentosJanelaMensagens(args("1", "65535"), kTokenMisto);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (ConfiguracaoJanelaMensagens{65535, kTokenMisto}));

  std::vector<std::string> invertidos = {"--zerezi-mensagens-port=1", "--zerezi-mensagens-window=1"};
  EXPECT_EQ(analisarArgumentosJanelaMensagens(invertidos, kToken), (ConfiguracaoJanelaMensagens{1, kToken}));

  // What the main process puts on the command line reads back, without the key.
  const auto feita = ConfiguracaoJanelaMensagens::criar(40123, kTokenMisto);
  const auto linha = feita.argumentos();
  for (const auto& a : linha) EXPECT_EQ(a.find(kTokenMisto), std::string::npos) << a;
  EXPECT_EQ(analisarArgumentosJanelaMensagens(linha, kTokenMisto), feita);
  EXPECT_EQ(feita.texto(), "ConfiguracaoJanelaMensagens(porta: 40123)");
}

TEST(ArgumentosDaJanelaMensagens, AnythingElseIsAFormatError) {
  const std::vector<std::tuple<const char*, std::vector<std::string>, std::optional<std::string>>> casos = {
      {"the key on the command line", {"--zerezi-mensagens-window=1", "--zerezi-mensagens-port=5000",
                                       "--zerezi-mensagens-token=" + kToken}, kToken},
      {"no key from the pipe", args("1", "5000"), std::nullopt},
      {"one argument", {"--zerezi-mensagens-window=1"}, kToken},
      {"three arguments", [] {
         auto a = args("1", "5000");
         a.push_back("--outro");
         return a;
       }(), kToken},
      {"repeated option", {"--zerezi-mensagens-window=1", "--zerezi-mensagens-window=1"}, kToken},
      {"unknown option", {"--zerezi-mensagens-window=1", "--zerezi-mensagens-porta=5000"}, kToken},
      {"option in upper case", {"--zerezi-mensagens-WINDOW=1", "--zerezi-mensagens-port=5000"}, kToken},
      {"window option alone in capitals", {"--ZEREZI-MENSAGENS-WINDOW=1"}, kToken},
      {"no value", args("1", ""), kToken},
      {"window not 1", args("2", "5000"), kToken},
      {"port 0", args("1", "0"), kToken},
      {"port 65536", args("1", "65536"), kToken},
      {"port with a leading zero", args("1", "065535"), kToken},
      {"port with a sign", args("1", "+5000"), kToken},
      {"port with a space", args("1", "50 00"), kToken},
      {"value with '='", args("1", "5000="), kToken},
      {"key of 63 digits", args("1", "5000"), kToken.substr(1)},
      {"key of 65 digits", args("1", "5000"), kToken + "a"},
      {"key with an upper-case digit", args("1", "5000"), std::string(63, 'a') + "A"},
      {"key not hexadecimal", args("1", "5000"), std::string(63, 'a') + "g"},
  };
  for (const auto& [nome, a, chave] : casos) {
    esperarErro(nome, "janela_mensagens_argumentos", [&] { analisarArgumentosJanelaMensagens(a, chave); });
  }
  esperarErro("made with a bad port", "janela_mensagens_argumentos", [] { ConfiguracaoJanelaMensagens::criar(0, kToken); });
}

// The pipe a child reads its key from: anything but a pipe that the parent
// filled and closed gives nothing, and the descriptor is closed either way.
TEST(CanalDaChave, ReadsAFilledPipeOnly) {
  namespace canal = zerezi::janela_canal;
  EXPECT_EQ(canal::descritorDe("3"), 3);
  for (const char* ruim : {"", "2", "0", "-3", "3a", " 3", "99999999999"}) {
    EXPECT_EQ(canal::descritorDe(ruim), std::nullopt) << ruim;
  }

  const int cheio = canal::abrirComConteudo(kToken);
  EXPECT_EQ(canal::lerEFechar(cheio), kToken);
  EXPECT_EQ(fcntl(cheio, F_GETFD), -1) << "closed once read";

  const int vazio = canal::abrirComConteudo("");
  EXPECT_EQ(canal::lerEFechar(vazio), std::nullopt);
  EXPECT_EQ(fcntl(vazio, F_GETFD), -1);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string grande(canal::kMaximo + 1, 'a');
  std::thread escritor([&] {
    (void)!write(fds[1], grande.data(), grande.size());
    close(fds[1]);
  });
  EXPECT_EQ(canal::lerEFechar(fds[0]), std::nullopt) << "too long";
  escritor.join();

  // A regular file is not the parent's pipe.
  std::string modelo = (std::filesystem::temp_directory_path() / "canal-XXXXXX").string();
  const int arquivo = mkstemp(modelo.data());
  ASSERT_GE(arquivo, 0);
  (void)!write(arquivo, kToken.data(), kToken.size());
  lseek(arquivo, 0, SEEK_SET);
  EXPECT_EQ(canal::lerEFechar(arquivo), std::nullopt);
  EXPECT_EQ(fcntl(arquivo, F_GETFD), -1);
  unlink(modelo.c_str());

  EXPECT_EQ(canal::lerEFechar(cheio), std::nullopt) << "a closed descriptor";
}

TEST(AparenciaDaJanelaMensagens, RoundTripsAndRefusesOutOfRange) {
  AparenciaJanelaConversa a;
  a.tema = zerezi::ModoDoTema::dark;
  a.escalaFonte = 3.0;
  a.idioma = "ja";
  a.pidPai = 4242;
  EXPECT_EQ(AparenciaJanelaConversa::deJson(a.paraJson()), a);
  EXPECT_EQ(a.paraJson().dump(), R"({"escalaFonte":3.0,"idioma":"ja","pidPai":4242,"tema":"dark"})");

  const nlohmann::json base = a.paraJson();
  const std::vector<std::pair<const char*, nlohmann::json>> ruins = {
      {"escalaFonte", 3.01}, {"escalaFonte", 0.49}, {"escalaFonte", "1"}, {"idioma", "fr"},
      {"pidPai", 0},         {"pidPai", -1},        {"pidPai", 1.5},     {"tema", "Dark"},
  };
  for (const auto& [chave, valor] : ruins) {
    nlohmann::json j = base;
    j[chave] = valor;
    esperarErro(chave, "aparencia_janela_invalida", [&] { AparenciaJanelaConversa::deJson(j); });
  }
  nlohmann::json semTema = base;
  semTema.erase("tema");
  esperarErro("without tema", "aparencia_janela_invalida", [&] { AparenciaJanelaConversa::deJson(semTema); });
  esperarErro("not an object", "objeto_janela_invalido", [] { AparenciaJanelaConversa::deJson(nlohmann::json::array()); });
}
