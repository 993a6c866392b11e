#pragma once
// The messaging accounts the business connected and the channel kinds with
// what each allows.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Callers reach ConversaMsg through this header.
#include "mensagens/estado/registros_mensagens.hpp"

namespace zerezi {

// One account as the service described it, with the user's role on it.
class ContaMensageiro {
public:
  ContaMensageiro();
  explicit ContaMensageiro(const nlohmann::json& objeto);

  // The object exactly as received.
  const nlohmann::json& json() const;

  std::string id() const;
  std::string canal() const;
  std::string canalNome() const; // default: canal()
  std::string apelido() const;   // default: canalNome()
  std::string papel() const;     // "dono", "administrar", "responder", "ver" (default)
  bool compartilhada() const;
  std::int64_t pessoas() const; // default 1
  std::vector<std::string> dominios() const;
  std::string pista() const;
  std::string origemNome() const;
  std::string cor() const;
  std::vector<std::string> recursosMensagens() const;
  bool bridgeChatwoot() const;

  bool possoResponder() const;
  bool possoAdministrar() const;
  bool souDono() const;

  // The label that tells this account (or one of its website origins) apart.
  std::string origem(std::string_view site = {}) const;

private:
  std::shared_ptr<const nlohmann::json> dados_;
};

// What one channel kind is and allows. The service requests made on a
// conversation of a kind live beside the inbox's service client.
class Mensageiro {
public:
  virtual ~Mensageiro() = default;

  const std::string& canal() const { return canal_; }
  const std::string& nome() const { return nome_; }
  std::uint32_t cor() const { return c_.cor; } // 0xAARRGGBB
  std::string icone() const { return c_.icone; }
  bool temJanela24h() const { return c_.janela24h; }
  bool humanoAte7Dias() const { return c_.humano7Dias; }
  bool aceitaAnexo() const { return c_.anexo; }
  bool aceitaAudio() const { return c_.audio; }
  bool encaminhaMensagens() const { return c_.encaminha; }
  bool podeIniciarConversa() const { return c_.inicia; }
  bool usaModelos() const { return c_.modelos; }
  std::string dicaNovaConversa() const { return c_.dica; }
  // How a conversation id shows beside the name; empty hides it.
  virtual std::string rotuloDoId(std::string_view id) const;

  bool podeReagir(const ContaMensageiro& conta, const MensagemMsg& mensagem) const;
  bool podeEncaminhar(const MensagemMsg& mensagem) const;

protected:
  struct Caracteristicas {
    std::uint32_t cor;
    const char* icone;
    bool janela24h, humano7Dias, anexo, audio, encaminha, inicia, modelos;
    const char* dica;
  };
  Mensageiro(std::string canal, std::string nome, const Caracteristicas& c);

private:
  std::string canal_;
  std::string nome_;
  Caracteristicas c_;
};

class MensageiroWhatsapp final : public Mensageiro {
public:
  MensageiroWhatsapp();
  std::string rotuloDoId(std::string_view id) const override;
};
class MensageiroLine final : public Mensageiro {
public:
  MensageiroLine();
};
class MensageiroTelegram final : public Mensageiro {
public:
  MensageiroTelegram();
};
class MensageiroMessenger final : public Mensageiro {
public:
  MensageiroMessenger();
};
class MensageiroInstagram final : public Mensageiro {
public:
  MensageiroInstagram();
};
class MensageiroSite final : public Mensageiro {
public:
  MensageiroSite();
};
// Any kind not registered, named by its own kind text.
class MensageiroGenerico final : public Mensageiro {
public:
  explicit MensageiroGenerico(std::string canal);
  std::string rotuloDoId(std::string_view id) const override;
};

class Mensageiros {
public:
  using Ptr = std::shared_ptr<const Mensageiro>;
  // The registered kinds in listing order: whatsapp, line, telegram,
  // messenger, instagram, site.
  static const std::vector<std::pair<std::string, Ptr>>& registro();
  // The registered instance, or a new generic kind for any other text.
  static Ptr de(std::string_view canal);
};

} // namespace zerezi
