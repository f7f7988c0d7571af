#pragma once

#include <thread>

namespace ostrel {

class TVaderiRuzo;

// The two workers of the speech engine. They keep no state of their own: everything they
// touch belongs to the engine. They run until the engine is released.
class TSpeechWorker {
  public:
    explicit TSpeechWorker(TVaderiRuzo& engine) : engine_(engine) {}
    virtual ~TSpeechWorker() = default;
    TSpeechWorker(const TSpeechWorker&) = delete;
    TSpeechWorker& operator=(const TSpeechWorker&) = delete;
    void Start();
    // Waits for the worker to end, once the engine has told it to finish.
    void Join();

  protected:
    virtual void Execute() = 0;
    TVaderiRuzo& engine_;

  private:
    std::thread thread_;
};

// Cuts the next piece, waits while more than five are waiting, downloads it and puts it
// into the ring.
class TPushThread final : public TSpeechWorker {
  public:
    using TSpeechWorker::TSpeechWorker;

  protected:
    void Execute() override;
};

// Plays the oldest waiting piece whenever nothing plays, and raises the stop event.
class TPlayThread final : public TSpeechWorker {
  public:
    using TSpeechWorker::TSpeechWorker;

  protected:
    void Execute() override;
};

}  // namespace ostrel
