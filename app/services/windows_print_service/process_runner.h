#pragma once

#include <chrono>
#include <string>
#include <vector>

// Starts one program with its arguments as a list (never a command line that
// a shell would read) and waits for it at most `limit`. A program that runs
// past its limit is killed with every process it started.
class ProcessRunner
{
public:
    struct Result
    {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1;
        std::string standardOutput;
        std::string standardError;
        // Why the program could not be started or watched.
        std::string error;
    };

    virtual ~ProcessRunner();
    virtual Result run(const std::string& program, const std::vector<std::string>& arguments,
                       std::chrono::milliseconds limit) = 0;
};
