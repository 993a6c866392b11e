#pragma once
// The fixed notes on where the person's data lives: the short one of the
// profile page and the full one of the settings' privacy section.
#include <string>

namespace zerezi {

struct Privacidade {
  // Source texts, before translation.
  static constexpr const char* semConta =
      "Sem conta, as conversas ficam só neste aparelho. As suas chaves de provedor nunca saem daqui.";
  static constexpr const char* comConta =
      "Com conta, as conversas ficam guardadas no servidor do Zerezi — é o que faz você continuar de outro aparelho. "
      "As suas chaves de provedor continuam só neste aparelho.";
  static constexpr const char* textoCompleto =
      "Suas chaves de provedor ficam neste aparelho e não saem daqui. SEM conta, as conversas também ficam só aqui. "
      "COM conta, elas sincronizam e passam a ficar guardadas no servidor do Zerezi — é isso que faz você reabrir a "
      "conversa em outro aparelho. As mensagens vão para o provedor de IA que você escolheu. O documento que o app não "
      "consegue ler sozinho vai para o servidor, que devolve o texto e apaga o arquivo na hora; se for página "
      "digitalizada, a imagem é lida por um provedor de IA fora do Brasil. .docx, .xlsx e texto são lidos aqui e não "
      "saem do aparelho. Conectando por SSH COM ARQUIVO DE CHAVE, no computador e dentro da sua conta, essa chave sobe "
      "CIFRADA para o cofre da sua conta — é o que faz o celular conectar no mesmo servidor sem pedir nada. Isso vem "
      "LIGADO de fábrica e se desliga em Ajustes, em \"Chave SSH vai para a nuvem sozinha\"; ao desligar, o app "
      "oferece apagar do servidor as chaves que já subiram. Ligar o host na nuvem numa conexão usa essa mesma chave "
      "para a VPS segurar a sessão com este computador desligado.";

  // Translated; `conta`: an account is signed in.
  static std::string curta(bool conta);
  // Translated.
  static std::string completa();
};

} // namespace zerezi
