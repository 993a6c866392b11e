// Which arguments each command of the link takes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mensagens/ligacao/janelas_mensagens.hpp"

namespace zerezi {
namespace {

using J = JsonJanela;
using C = ComandoJanelaMensagens;

bool aceita(C c, const J& a) {
  try {
    validarArgumentosJanelaMensagens(c, a);
    return true;
  } catch (const ErroProtocoloJanelaMensagens& e) {
    EXPECT_EQ(e.codigo(), CodigoJanelaMensagens::protocolo);
    return false;
  }
}

TEST(RegrasJanela, TableOfCommands) {
  const std::string b64Cheio = base64Padrao(std::string(65'536, 'x'));
  const std::string b64Demais = base64Padrao(std::string(65'537, 'x'));
  std::string semIgual = base64Padrao("ab");
  semIgual.pop_back();
  struct Caso {
    C comando;
    J argumentos;
    bool aceito;
  };
  const std::vector<Caso> casos = {
      {C::ler, J::object(), true},
      {C::ler, {{"limite", 0}}, false},
      {C::ler, {{"limite", 201}}, false},
      {C::ler, {{"limite", 200}}, true},
      {C::ler, {{"limite", 5.0}}, false},
      {C::ler, {{"antes", 9007199254740992LL}}, true},
      {C::ler, {{"antes", 9007199254740993LL}}, false},
      {C::ler, {{"antes", -1}}, false},
      {C::abrir, J::object(), true},
      {C::abrir, {{"x", nullptr}}, false},
      {C::fixar, {{"mensagemId", ""}}, true},
      {C::fixar, J::object(), false},
      {C::reagir, {{"mensagemId", "m"}, {"emoji", ""}}, true},
      {C::reagir, {{"mensagemId", "m"}, {"emoji", "\u2764\uFE0F"}}, true},
      {C::reagir, {{"mensagemId", "m"}, {"emoji", "\u2764"}}, false},
      {C::etiquetar, {{"etiquetas", J::array()}}, true},
      {C::etiquetar, {{"etiquetas", std::vector<std::string>(81, "x")}}, false},
      {C::etiquetar, {{"etiquetas", {""}}}, false},
      {C::etiquetar, {{"etiquetas", {std::string(160, 'x')}}}, true},
      {C::etiquetar, {{"etiquetas", {std::string(161, 'x')}}}, false},
      {C::guardarRascunho, {{"texto", ""}, {"textoEsperado", ""}}, true},
      {C::guardarRascunho, {{"texto", std::string("a\0b", 3)}, {"textoEsperado", ""}}, false},
      {C::enviarTexto, {{"texto", "oi"}, {"respondeA", nullptr}}, false},
      {C::enviarTexto, {{"texto", "oi"}}, true},
      {C::anexoIniciar, {{"nome", "a/b"}, {"mime", "image/png"}, {"total", 1}}, false},
      {C::anexoIniciar, {{"nome", std::string(256, 'n')}, {"mime", "image/png"}, {"total", 1}}, false},
      {C::anexoIniciar, {{"nome", "a.png"}, {"mime", "Image/png"}, {"total", 1}}, false},
      {C::anexoIniciar, {{"nome", "a.png"}, {"mime", "image/png"}, {"total", 0}}, false},
      {C::anexoIniciar, {{"nome", "a.png"}, {"mime", "image/png"}, {"total", 16777216}, {"voz", false}}, true},
      {C::anexoParte, {{"uploadcap", "c"}, {"indice", 0}, {"bytesBase64", b64Cheio}}, true},
      {C::anexoParte, {{"uploadcap", "c"}, {"indice", 0}, {"bytesBase64", b64Demais}}, false},
      {C::anexoParte, {{"uploadcap", "c"}, {"indice", 0}, {"bytesBase64", semIgual}}, false},
      {C::anexoParte, {{"uploadcap", "c"}, {"indice", 0}, {"bytesBase64", "-_8="}}, false},
      {C::anexoParte, {{"uploadcap", "c"}, {"indice", 256}, {"bytesBase64", "YQ=="}}, false},
      {C::anexoParte, {{"uploadcap", "c/d"}, {"indice", 0}, {"bytesBase64", "YQ=="}}, false},
      // "YR==" reads as the same byte as "YQ==" but is not its encoding.
      {C::anexoParte, {{"uploadcap", "c"}, {"indice", 0}, {"bytesBase64", "YR=="}}, false},
      {C::atendimentoEnviarResposta, {{"idOferecido", "x"}, {"chaveDaTentativa", std::string(24, 'a')}}, true},
      {C::atendimentoEnviarResposta, {{"idOferecido", "x"}, {"chaveDaTentativa", std::string(24, 'A')}}, false},
      {C::verificarEnvio, {{"mensagemId", std::string(512, 'i')}}, true},
      {C::verificarEnvio, {{"mensagemId", std::string(513, 'i')}}, false},
      {C::verificarEnvio, {{"mensagemId", "a\tb"}}, false},
      // 256 emoji are 512 UTF-16 units; 257 are too many though far below 1,024 bytes.
      {C::verificarEnvio, {{"mensagemId", [] { std::string s; for (int i = 0; i < 257; ++i) s += "\U0001F600"; return s; }()}}, false},
      {C::atribuir, {{"capacidade", ""}}, true},
      {C::encaminhar, {{"mensagemId", "m"}, {"capacidade", ""}}, false},
      {C::definirModo, {{"modo", "automatico"}}, true},
      {C::definirModo, {{"modo", "AUTOMATICO"}}, false},
      {C::atendimentoEstado, {{"estado", "adiada"}, {"adiarAte", 1}}, true},
      {C::digitando, {{"ativo", 1}}, false},
  };
  for (std::size_t i = 0; i < casos.size(); ++i)
    EXPECT_EQ(aceita(casos[i].comando, casos[i].argumentos), casos[i].aceito)
        << i << " " << nomeDe(casos[i].comando) << " " << casos[i].argumentos.dump().substr(0, 80);
}

TEST(RegrasJanela, TheRequestAppliesTheRules) {
  EXPECT_THROW(PedidoJanelaMensagens(1, C::abrir, {{"x", 1}}), ErroProtocoloJanelaMensagens);
  EXPECT_NO_THROW(PedidoJanelaMensagens(1, C::fixar, {{"mensagemId", ""}}));
}

} // namespace
} // namespace zerezi
